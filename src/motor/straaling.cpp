/*
 * Computes hourly irradiance on several tilted planes. For each hour with any radiation and the
 * sun above the horizon, one sun position is found and shared by every plane, using sines and
 * cosines of tilt computed beforehand. Each plane's value adds three parts and is clamped at zero.
 * The diffuse part is split between a sky share weighted by (1+cos β)/2 and a sun-facing share
 * weighted by cos θ/sin α, using the ratio a of direct to extraterrestrial radiation. The other
 * two parts are beam on the plane and ground-reflected radiation.
 */
#include "motor/straaling.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lumo::motor {

namespace {

constexpr double grad = std::numbers::pi / 180.0;
constexpr double radian = 180.0 / std::numbers::pi;

// The sun of one hour, kept in radians (altitude) as the irradiance model uses it. Each
// operation is the same, in the same order, as in klima's sun model.
struct Sol {
  double alfa = 0;
  double asimut = 0;
};

Sol sol(const klima::Vaerdata& v, std::size_t time) {
  // Day number starts at 1, and the sun is taken at the half hour; for example, hour 30 gives n =
  // 2 and h = 6.5.
  const double n = static_cast<double>(time / 24 + 1);
  const double h = static_cast<double>(time % 24) + 0.5;
  const double b = (n - 81.0) * 360.0 / 365.0 * grad;
  // e is the equation of time in hours; solar time adds it to the offset of the longitude from the
  // time-zone meridian at 15° per hour.
  const double e = 0.1645 * std::sin(2.0 * b) - 0.1255 * std::cos(b) - 0.025 * std::sin(b);
  const double soltid = h + (v.lengdegrad - 15.0 * v.tidssone) / 15.0 + e;
  const double omega = (soltid - 12.0) * 15.0 * grad;
  const double delta = 23.45 * std::sin((n + 284.0) * 360.0 / 365.0 * grad) * grad;
  const double phi = v.breddegrad * grad;
  const double s =
      std::sin(delta) * std::sin(phi) + std::cos(delta) * std::cos(phi) * std::cos(omega);
  // The clamp keeps asin defined when rounding pushes s just outside [−1, 1].
  const double alfa = std::asin(std::clamp(s, -1.0, 1.0));
  const double cos_alfa = std::cos(alfa);
  // With the sun at the zenith the azimuth is undefined, so 180 is returned before the divisions
  // by cos_alfa below.
  if (std::abs(cos_alfa) < 1e-9) return {alfa, 180.0};
  const double x = std::clamp((std::sin(phi) * s - std::sin(delta)) / (std::cos(phi) * cos_alfa),
                              -1.0, 1.0);
  const double y = std::sin(omega) * std::cos(delta) / cos_alfa;
  // Shifted by 180° and folded into [0, 360); the two corrections catch a negative fmod result and
  // a sum that rounds to exactly 360.
  double asimut = std::fmod(std::atan2(y, x) * radian + 180.0, 360.0);
  if (asimut < 0) asimut += 360.0;
  if (asimut >= 360.0) asimut -= 360.0;
  return {alfa, asimut};
}

}  // namespace

std::vector<std::vector<double>> innstraaling_plan(const klima::Vaerdata& vaer,
                                                   std::span<const Plan> plan, double albedo) {
  const std::size_t timer = klima::timer_per_aar;
  std::vector<std::vector<double>> ut(plan.size(), std::vector<double>(timer, 0.0));
  std::vector<double> sin_beta(plan.size()), cos_beta(plan.size());
  for (std::size_t p = 0; p < plan.size(); ++p) {
    const double beta = plan[p].helning * grad;
    sin_beta[p] = std::sin(beta);
    cos_beta[p] = std::cos(beta);
  }
  // Without any radiation every term is zero wherever the sun stands (given a finite albedo).
  const bool hopp_over_morke = std::isfinite(albedo);

  for (std::size_t t = 0; t < timer; ++t) {
    const double globalt = vaer.globalstraaling[t];
    const double direkte = vaer.direktestraaling[t];
    const double diffust = vaer.diffusstraaling[t];
    if (hopp_over_morke && globalt == 0 && direkte == 0 && diffust == 0) continue;

    const Sol s = sol(vaer, t);
    // Hours with the sun at or below the horizon stay 0 even when the weather lists radiation.
    if (s.alfa <= 0) continue;
    const double cos_alfa = std::cos(s.alfa), sin_alfa = std::sin(s.alfa);
    // The 0.017 floor keeps the sun-facing diffuse term a·cosθ/m bounded near sunrise and sunset.
    const double m = std::max(sin_alfa, 0.017);
    const double i0 =
        1367.0 * (1.0 + 0.033 * std::cos(static_cast<double>(t / 24 + 1) * 360.0 / 365.0 * grad));
    const double a = std::clamp(direkte / i0, 0.0, 1.0);

    for (std::size_t p = 0; p < plan.size(); ++p) {
      const double psi = (s.asimut - plan[p].orientering) * grad;
      // c is the cosine of the angle of incidence; a negative value means the sun is behind the
      // plane, and the beam and sun-facing diffuse parts drop to 0. For a horizontal plane, c =
      // sin α.
      const double c = sin_beta[p] * cos_alfa * std::cos(psi) + cos_beta[p] * sin_alfa;
      const double cos_theta = std::max(c, 0.0);
      const double diffus_plan = std::max(
          diffust * ((1.0 + cos_beta[p]) / 2.0 * (1.0 - a) + a * cos_theta / m), 0.0);
      ut[p][t] = std::max(
          diffus_plan + direkte * cos_theta + albedo * globalt * (1.0 - cos_beta[p]) / 2.0, 0.0);
    }
  }
  return ut;
}

}  // namespace lumo::motor
