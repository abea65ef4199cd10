#include "klima/geo.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>

namespace lumo::klima::geo {

namespace {

constexpr double radian = 180.0 / std::numbers::pi;

bool er_siffer(char c) { return c >= '0' && c <= '9'; }

// The first run of ASCII digits after position `fra`, skipping anything else; none
// when there are no digits or the number does not fit in 32 bits.
std::optional<std::uint32_t> tall_etter(std::string_view tekst, std::size_t fra) {
  while (fra < tekst.size() && !er_siffer(tekst[fra])) ++fra;
  if (fra == tekst.size()) return std::nullopt;
  std::uint64_t verdi = 0;
  for (; fra < tekst.size() && er_siffer(tekst[fra]); ++fra) {
    verdi = verdi * 10 + static_cast<std::uint64_t>(tekst[fra] - '0');
    if (verdi > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  return static_cast<std::uint32_t>(verdi);
}

}  // namespace

std::optional<Posisjon> fra_koordinatsystem(std::string_view system, double x, double y) {
  std::string navn(system);
  for (auto& c : navn)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');

  // 1. An EPSG code decides when it is one we know.
  if (const auto epsg = navn.find("EPSG"); epsg != std::string::npos) {
    if (const auto kode = tall_etter(navn, epsg + 4)) {
      const auto c = *kode;
      if (c == 4326 || c == 4258) return Posisjon{y, x};
      if (c == 3857 || c == 900913) {
        constexpr double r = 6378137.0;
        return Posisjon{(2.0 * std::atan(std::exp(y / r)) - std::numbers::pi / 2.0) * radian, x / r * radian};
      }
      if (c >= 25828 && c <= 25838) return fra_utm(c - 25800, x, y);
      if (c >= 32628 && c <= 32638) return fra_utm(c - 32600, x, y);
      if (c >= 5972 && c <= 5976) return fra_utm(c - 5940, x, y);
    }
  }
  // 2. Else a UTM zone written after "UTM".
  if (const auto utm = navn.find("UTM"); utm != std::string::npos)
    if (const auto sone = tall_etter(navn, utm + 3)) return fra_utm(*sone, x, y);
  return std::nullopt;
}

Posisjon fra_utm(unsigned sone, double ost, double nord) {
  constexpr double a = 6378137.0;
  constexpr double e2 = 0.006694380022900787;
  constexpr double ep2 = 0.006739496775478957;
  constexpr double k0 = 0.9996;

  // 1–2. Footpoint latitude.
  const double mu = nord / k0 / 6367449.145908449;
  const double phi1 = mu + 0.0025188265967581876 * std::sin(2 * mu) + 3.700949071964013e-6 * std::sin(4 * mu) +
                      7.447813877211132e-9 * std::sin(6 * mu) + 1.7035993573185927e-11 * std::sin(8 * mu);

  // 3.
  const double sin1 = std::sin(phi1), cos1 = std::cos(phi1), tan1 = std::tan(phi1);
  const double w = 1 - e2 * sin1 * sin1;
  const double n1 = a / std::sqrt(w);
  const double r1 = 6335439.327083875 / std::pow(w, 1.5);
  const double t1 = tan1 * tan1;
  const double c1 = ep2 * cos1 * cos1;
  const double d = (ost - 500000.0) / (n1 * k0);
  const double d2 = d * d, d3 = d2 * d, d4 = d3 * d, d5 = d4 * d, d6 = d5 * d;

  // 4. Latitude.
  const double phi = phi1 - (n1 * tan1 / r1) *
                                (d2 / 2 - (5 + 3 * t1 + 10 * c1 - 4 * c1 * c1 - 9 * ep2) * d4 / 24 +
                                 (61 + 90 * t1 + 298 * c1 + 45 * t1 * t1 - 252 * ep2 - 3 * c1 * c1) * d6 / 720);

  // 5. Longitude from the zone's central meridian.
  const double lambda0 = (static_cast<double>(sone) - 1) * 6 - 180 + 3;
  const double lambda =
      lambda0 +
      (d - (1 + 2 * t1 + c1) * d3 / 6 + (5 - 2 * c1 + 28 * t1 - 3 * c1 * c1 + 8 * ep2 + 24 * t1 * t1) * d5 / 120) /
          cos1 * radian;

  // 6.
  return {phi * radian, lambda};
}

}  // namespace lumo::klima::geo
