#include "klima/sol.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lumo::klima {

namespace {

constexpr double grad = std::numbers::pi / 180.0;     // degrees → radians
constexpr double radian = 180.0 / std::numbers::pi;   // radians → degrees

double dagnummer(std::size_t time) { return static_cast<double>(time / 24 + 1); }

// Altitude in radians (kept unrounded for the irradiance) and azimuth in degrees.
struct Sol {
  double alfa;
  double asimut;
};

Sol beregn_sol(const Vaerdata& v, std::size_t time) {
  // 1. Day of the year and clock time at the middle of the hour.
  const double n = dagnummer(time);
  const double h = static_cast<double>(time % 24) + 0.5;

  // 2. Equation of time, hours.
  const double b = (n - 81.0) * 360.0 / 365.0 * grad;
  const double e = 0.1645 * std::sin(2.0 * b) - 0.1255 * std::cos(b) - 0.025 * std::sin(b);

  // 3. Hour angle from local solar time.
  const double soltid = h + (v.lengdegrad - 15.0 * v.tidssone) / 15.0 + e;
  const double omega = (soltid - 12.0) * 15.0 * grad;

  // 4. Declination.
  const double delta = 23.45 * std::sin((n + 284.0) * 360.0 / 365.0 * grad) * grad;

  // 5. Altitude.
  const double phi = v.breddegrad * grad;
  const double s = std::sin(delta) * std::sin(phi) + std::cos(delta) * std::cos(phi) * std::cos(omega);
  const double alfa = std::asin(std::clamp(s, -1.0, 1.0));

  // 6. Azimuth, clockwise from north.
  const double cos_alfa = std::cos(alfa);
  if (std::abs(cos_alfa) < 1e-9) return {alfa, 180.0};
  const double x = std::clamp((std::sin(phi) * s - std::sin(delta)) / (std::cos(phi) * cos_alfa), -1.0, 1.0);
  const double y = std::sin(omega) * std::cos(delta) / cos_alfa;
  double asimut = std::fmod(std::atan2(y, x) * radian + 180.0, 360.0);
  if (asimut < 0) asimut += 360.0;
  if (asimut >= 360.0) asimut -= 360.0;
  return {alfa, asimut};
}

}  // namespace

Solposisjon solposisjon(const Vaerdata& v, std::size_t time) {
  const auto sol = beregn_sol(v, time);
  return {sol.alfa * radian, sol.asimut};
}

double innstraaling(const Vaerdata& v, std::size_t time, double helning, double asimut, double albedo) {
  const double globalt = v.globalstraaling.at(time);
  const double direkte = v.direktestraaling.at(time);
  const double diffust = v.diffusstraaling.at(time);

  // 1. Nothing while the sun is down, diffuse and reflected parts included.
  const auto sol = beregn_sol(v, time);
  if (sol.alfa <= 0) return 0;
  const double alfa = sol.alfa;
  const double beta = helning * grad;

  // 2. Angle of incidence.
  const double psi = (sol.asimut - asimut) * grad;
  const double c = std::sin(beta) * std::cos(alfa) * std::cos(psi) + std::cos(beta) * std::sin(alfa);
  const double cos_theta = std::max(c, 0.0);

  // 3–5. Air-mass floor, extraterrestrial irradiance and the anisotropy index.
  const double m = std::max(std::sin(alfa), 0.017);
  const double i0 = 1367.0 * (1.0 + 0.033 * std::cos(dagnummer(time) * 360.0 / 365.0 * grad));
  const double a = std::clamp(direkte / i0, 0.0, 1.0);

  // 6–7. Hay–Davies diffuse, beam and ground-reflected parts.
  const double cos_beta = std::cos(beta);
  const double diffus_plan =
      std::max(diffust * ((1.0 + cos_beta) / 2.0 * (1.0 - a) + a * cos_theta / m), 0.0);
  return std::max(diffus_plan + direkte * cos_theta + albedo * globalt * (1.0 - cos_beta) / 2.0, 0.0);
}

std::vector<double> innstraaling_aar(const Vaerdata& v, double helning, double asimut, double albedo) {
  std::vector<double> ut(timer_per_aar);
  for (std::size_t t = 0; t < timer_per_aar; ++t) ut[t] = innstraaling(v, t, helning, asimut, albedo);
  return ut;
}

}  // namespace lumo::klima
