#include "klima/sol.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <stdexcept>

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

namespace {

// Hay–Davies irradiance on one plane for an hour whose sun is above the horizon.
struct Time {
  double globalt, direkte, diffust;
  double sin_alfa, cos_alfa, asimut;
  double m;  // air-mass floor
  double a;  // anisotropy index
};

Time time_med_sol(const Vaerdata& v, std::size_t time, const Sol& sol) {
  Time t{v.globalstraaling[time], v.direktestraaling[time], v.diffusstraaling[time],
         std::sin(sol.alfa), std::cos(sol.alfa), sol.asimut, 0, 0};
  // 3–5. Air-mass floor, extraterrestrial irradiance and the anisotropy index.
  t.m = std::max(t.sin_alfa, 0.017);
  const double i0 = 1367.0 * (1.0 + 0.033 * std::cos(dagnummer(time) * 360.0 / 365.0 * grad));
  t.a = std::clamp(t.direkte / i0, 0.0, 1.0);
  return t;
}

double paa_plan(const Time& t, double sin_beta, double cos_beta, double asimut, double albedo) {
  // 2. Angle of incidence.
  const double psi = (t.asimut - asimut) * grad;
  const double c = sin_beta * t.cos_alfa * std::cos(psi) + cos_beta * t.sin_alfa;
  const double cos_theta = std::max(c, 0.0);
  // 6–7. Diffuse, beam and ground-reflected parts.
  const double diffus_plan =
      std::max(t.diffust * ((1.0 + cos_beta) / 2.0 * (1.0 - t.a) + t.a * cos_theta / t.m), 0.0);
  return std::max(
      diffus_plan + t.direkte * cos_theta + albedo * t.globalt * (1.0 - cos_beta) / 2.0, 0.0);
}

}  // namespace

double innstraaling(const Vaerdata& v, std::size_t time, double helning, double asimut, double albedo) {
  if (time >= v.globalstraaling.size() || time >= v.direktestraaling.size() ||
      time >= v.diffusstraaling.size())
    throw std::out_of_range("innstraaling: timen ligger utenfor værdataene");
  // 1. Nothing while the sun is down, diffuse and reflected parts included.
  const auto sol = beregn_sol(v, time);
  if (sol.alfa <= 0) return 0;
  const double beta = helning * grad;
  return paa_plan(time_med_sol(v, time, sol), std::sin(beta), std::cos(beta), asimut, albedo);
}

std::vector<double> innstraaling_aar(const Vaerdata& v, double helning, double asimut, double albedo) {
  const Plan plan[] = {{helning, asimut}};
  return std::move(innstraaling_aar(v, plan, albedo).front());
}

// The sun's part of each hour: whether it was worked out (hours with radiation), and then
// whether the sun is up and the hour's record.
struct Soltimer {
  std::vector<uint8_t> tilstand;  // 0 not worked out, 1 the sun is down, 2 up
  std::vector<Time> timer;
};

void beregn_soltimer(Vaerdata& v) {
  auto s = std::make_shared<Soltimer>();
  s->tilstand.assign(timer_per_aar, 0);
  s->timer.resize(timer_per_aar);
  const std::size_t n = std::min({timer_per_aar, v.globalstraaling.size(), v.direktestraaling.size(),
                                  v.diffusstraaling.size()});
  for (std::size_t time = 0; time < n; ++time) {
    if (v.globalstraaling[time] == 0 && v.direktestraaling[time] == 0 && v.diffusstraaling[time] == 0)
      continue;
    const auto sol = beregn_sol(v, time);
    s->tilstand[time] = sol.alfa <= 0 ? 1 : 2;
    if (sol.alfa > 0) s->timer[time] = time_med_sol(v, time, sol);
  }
  v.soltimer = std::move(s);
}

std::vector<std::vector<double>> innstraaling_aar(const Vaerdata& v, std::span<const Plan> plan,
                                                  double albedo) {
  std::vector<std::vector<double>> ut(plan.size(), std::vector<double>(timer_per_aar, 0.0));
  std::vector<double> sin_beta(plan.size()), cos_beta(plan.size());
  for (std::size_t p = 0; p < plan.size(); ++p) {
    sin_beta[p] = std::sin(plan[p].helning * grad);
    cos_beta[p] = std::cos(plan[p].helning * grad);
  }
  // An hour without any radiation gives 0 on every plane wherever the sun stands.
  const bool hopp_over_morke = std::isfinite(albedo);
  for (std::size_t time = 0; time < timer_per_aar; ++time) {
    if (hopp_over_morke && v.globalstraaling.at(time) == 0 && v.direktestraaling.at(time) == 0 &&
        v.diffusstraaling.at(time) == 0)
      continue;
    const uint8_t forhaand = v.soltimer ? v.soltimer->tilstand[time] : 0;
    if (forhaand == 1) continue;
    Time t;
    if (forhaand == 2) {
      t = v.soltimer->timer[time];
    } else {
      const auto sol = beregn_sol(v, time);
      if (sol.alfa <= 0) continue;
      t = time_med_sol(v, time, sol);
    }
    for (std::size_t p = 0; p < plan.size(); ++p)
      ut[p][time] = paa_plan(t, sin_beta[p], cos_beta[p], plan[p].orientering, albedo);
  }
  return ut;
}

}  // namespace lumo::klima
