#include "klima/syntetisk.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "klima/epw.hpp"
#include "klima/sol.hpp"

namespace lumo::klima {

namespace {

constexpr double to_pi = 2.0 * std::numbers::pi;

// splitmix64: small, fast and the same on every platform.
struct Tilfeldig {
  std::uint64_t tilstand;
  std::uint64_t neste() {
    std::uint64_t z = (tilstand += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  double uniform() { return static_cast<double>(neste() >> 11) * 0x1.0p-53; }  // [0, 1)
  double normal() {                                                              // Box–Muller
    const double u = 1.0 - uniform();
    return std::sqrt(-2.0 * std::log(u)) * std::cos(to_pi * uniform());
  }
};

std::uint64_t fnv1a(std::string_view s) {
  std::uint64_t h = 0xCBF29CE484222325ULL;
  for (unsigned char c : s) h = (h ^ c) * 0x100000001B3ULL;
  return h;
}

// Day-to-day weather: AR(1) series of one value per day.
std::vector<double> ar1(Tilfeldig& rng, std::size_t dager, double korrelasjon) {
  std::vector<double> ut(dager + 1);
  double x = rng.normal();
  const double spredning = std::sqrt(1.0 - korrelasjon * korrelasjon);
  for (auto& v : ut) {
    v = x;
    x = korrelasjon * x + spredning * rng.normal();
  }
  return ut;
}

// Dew point from temperature and relative humidity (Magnus formula).
double duggpunkt(double t, double rf) {
  const double g = std::log(std::max(rf, 1.0) / 100.0) + 17.62 * t / (243.12 + t);
  return 243.12 * g / (17.62 - g);
}

}  // namespace

std::string syntetisk_epw(const SyntetiskSted& s) {
  Tilfeldig rng{s.fro != 0 ? s.fro : fnv1a(s.sted)};
  constexpr std::size_t dager = timer_per_aar / 24;
  const auto skyer = ar1(rng, dager, 0.6);        // cloudiness
  const auto varme = ar1(rng, dager, 0.8);        // temperature anomaly
  const auto blaast = ar1(rng, dager, 0.5);       // wind
  const auto fukt = ar1(rng, dager, 0.7);         // humidity

  // The site alone, so the sun's position comes from the same formulas the program uses.
  Vaerdata sted;
  sted.breddegrad = s.breddegrad;
  sted.lengdegrad = s.lengdegrad;
  sted.tidssone = s.tidssone;

  const char* nl = s.crlf ? "\r\n" : "\n";
  fmt::memory_buffer ut;
  fmt::format_to(std::back_inserter(ut), "LOCATION,{},-,{},Syntetisk,000000,{:.4f},{:.4f},{:.1f},{:.1f}{}",
                 s.sted, s.land, s.breddegrad, s.lengdegrad, s.tidssone, s.hoyde, nl);
  fmt::format_to(std::back_inserter(ut), "DESIGN CONDITIONS,0{}TYPICAL/EXTREME PERIODS,0{}GROUND TEMPERATURES,0{}"
                 "HOLIDAYS/DAYLIGHT SAVINGS,No,0,0,0{}", nl, nl, nl, nl);
  fmt::format_to(std::back_inserter(ut),
                 "COMMENTS 1,SYNTETISKE DATA: generert for tester og demonstrasjoner; beskriver ikke et virkelig sted{}"
                 "COMMENTS 2,Seasonal and daily cycles with pseudo-random weather; not for real calculations{}"
                 "DATA PERIODS,1,1,Data,Friday, 1/ 1,12/31{}", nl, nl, nl);

  const double trykk = 101325.0 * std::exp(-s.hoyde / 8434.0);

  for (std::size_t t = 0; t < timer_per_aar; ++t) {
    const std::size_t d = t / 24;
    const int time = static_cast<int>(t % 24);
    const double brok = static_cast<double>(time) / 24.0;  // for a smooth change from one day to the next
    const double dag = static_cast<double>(d) + brok;
    // A day-to-day series taken smoothly from this day's value towards the next one's.
    const auto glatt = [&](const std::vector<double>& daglig) {
      return (1 - brok) * daglig[d] + brok * daglig[d + 1];
    };
    const double sommer = 0.5 - 0.5 * std::cos(to_pi * (dag - 15.0) / 365.0);  // 0 mid-January, 1 mid-July

    // Cloudiness 0 (clear) … 1 (overcast), more of it in winter.
    const double sky_ = 1.0 / (1.0 + std::exp(-(-0.2 - 0.7 * sommer + 1.6 * glatt(skyer))));
    const double sky = std::clamp(1.0 - (1.0 - sky_) * s.solfaktor, 0.0, 1.0);

    // Radiation from the sun's position: clear sky dimmed by the clouds.
    const auto sol = solposisjon(sted, t);
    const double n = static_cast<double>(d + 1);
    const double i0 = 1367.0 * (1.0 + 0.033 * std::cos(n * to_pi / 365.0));
    double ghi = 0, dni = 0, dhi = 0, ext_h = 0, ext_n = 0;
    if (sol.hoyde > 0) {
      const double sin_a = std::sin(sol.hoyde * std::numbers::pi / 180.0);
      const double luftmasse = 1.0 / (sin_a + 0.50572 * std::pow(sol.hoyde + 6.07995, -1.6364));
      const double dni_klar = i0 * std::pow(0.7, std::pow(luftmasse, 0.678));
      const double dhi_klar = i0 * sin_a * std::max(0.271 - 0.294 * dni_klar / i0, 0.03);
      ghi = (dni_klar * sin_a + dhi_klar) * (0.2 + 0.8 * (1.0 - sky));
      dni = dni_klar * std::pow(1.0 - sky, 1.3);
      dhi = ghi - dni * sin_a;
      if (dhi < 0.05 * ghi) {
        dhi = 0.05 * ghi;
        dni = (ghi - dhi) / sin_a;
      }
      ext_h = i0 * sin_a;
      ext_n = i0;
    }

    // Temperature: Oslo-like season, a daily cycle that clouds damp, and weather on top.
    const double aarstid = 6.8 - 10.5 * std::cos(to_pi * (dag - 20.0) / 365.0);
    const double avvik = glatt(varme) * (3.8 - 1.8 * sommer);
    const double dogn = (1.5 + 3.5 * sommer) * (0.4 + 0.6 * (1.0 - sky)) *
                        std::cos(to_pi * (static_cast<double>(time) + 0.5 - 15.0) / 24.0);
    const double temp = aarstid + avvik + dogn + s.temperaturforskyvning;

    const double rf = std::clamp(76.0 + 8.0 * std::cos(to_pi * dag / 365.0) + 10.0 * sky -
                                     3.0 * dogn + 6.0 * glatt(fukt),
                                 20.0, 100.0);
    const double dp = duggpunkt(temp, rf);
    const double e_klar = 0.711 + 0.56 * dp / 100.0 + 0.73 * (dp / 100.0) * (dp / 100.0);
    const double emissivitet = std::clamp(e_klar + (1.0 - e_klar) * 0.8 * sky, 0.5, 1.0);
    const double ir = emissivitet * 5.670374419e-8 * std::pow(temp + 273.15, 4);
    const double vind = std::clamp(3.2 * std::exp(0.45 * glatt(blaast)) *
                                       (0.8 + 0.2 * std::cos(to_pi * (time - 14.0) / 24.0)),
                                   0.0, 25.0);
    const int retning = static_cast<int>(std::fmod(200.0 + 60.0 * blaast[d] + 360.0, 360.0));

    const int maaned = maaned_for_time(t);
    const std::size_t dag_i_maaned = (t - maanedsgrenser[static_cast<std::size_t>(maaned)]) / 24 + 1;
    fmt::format_to(std::back_inserter(ut),
                   "2010,{},{},{},60, ,{:.1f},{:.1f},{:.0f},{:.0f},{:.0f},{:.0f},{:.0f},{:.0f},{:.0f},{:.0f},"
                   "999999,999999,999999,9999,{},{:.1f},{:.0f},{:.0f},9999,99999,9,999999999,999,0.999,999,99,999,"
                   "999,99{}",
                   maaned + 1, dag_i_maaned, time + 1, temp, dp, rf, trykk, ext_h, ext_n, ir, ghi, dni, dhi, retning,
                   vind, 10.0 * sky, 9.0 * sky, nl);
  }
  return fmt::to_string(ut);
}

}  // namespace lumo::klima
