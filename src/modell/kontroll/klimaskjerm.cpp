#include "modell/kontroll/klimaskjerm.hpp"

#include <cmath>
#include <numbers>

namespace lumo::modell {

namespace {

constexpr double grad = std::numbers::pi / 180.0;

double standardhelning(FlateType type) {
  switch (type) {
    case FlateType::vegg: return 90;
    case FlateType::tak: return 0;
    case FlateType::gulv: return 180;
  }
  return 90;
}

// Adds one surface's outward normal, weighted by its area.
void legg_til_normal(Klimaskjerm& k, double areal, double helning, double asimut) {
  const double t = helning * grad, a = asimut * grad;
  k.normal_ost += areal * std::sin(t) * std::sin(a);
  k.normal_nord += areal * std::sin(t) * std::cos(a);
  // cos 90° is not quite 0 in floating point; a wall must not count as a sliver of roof.
  const double c = std::cos(t);
  const double opp = std::abs(c) < 1e-9 ? 0.0 : areal * c;
  k.normal_opp += opp;
  if (opp > 0) k.projeksjon_opp += opp;
  else k.projeksjon_ned -= opp;
  k.loddrett += areal * std::abs(std::sin(t));
}

}  // namespace

int sektor(double asimut) {
  double a = std::fmod(asimut, 360.0);
  if (a < 0) a += 360;
  const auto i = static_cast<int>(std::floor((a + 11.25) / 22.5));
  return i % antall_sektorer;
}

std::string_view sektornavn(int s) {
  static constexpr std::array<std::string_view, antall_sektorer> navn = {
      "nord",   "nord-nordøst", "nordøst", "øst-nordøst", "øst",  "øst-sørøst", "sørøst", "sør-sørøst",
      "sør",    "sør-sørvest",  "sørvest", "vest-sørvest", "vest", "vest-nordvest", "nordvest", "nord-nordvest"};
  return navn[static_cast<std::size_t>(((s % antall_sektorer) + antall_sektorer) % antall_sektorer)];
}

std::string_view retningsnavn(double asimut) {
  // The main directions are every second sector; a sector between two goes to the one
  // clockwise before it, as 45° sectors centred on the main directions would.
  double a = std::fmod(asimut, 360.0);
  if (a < 0) a += 360;
  const auto i = static_cast<int>(std::floor((a + 22.5) / 45)) % 8;
  return sektornavn(2 * i);
}

double Klimaskjerm::vegger() const {
  double s = 0;
  for (const double v : vegg) s += v;
  return s;
}

double Klimaskjerm::vinduer() const {
  double s = takvinduer;
  for (const double v : vindu) s += v;
  return s;
}

Klimaskjerm klimaskjerm(const Bygning& b) {
  Klimaskjerm k;
  k.oppvarmet_bra = b.bygning.oppvarmet_bra;
  k.volum_oppgitt = b.bygning.oppvarmet_volum.has_value();
  k.volum = b.bygning.oppvarmet_volum.value_or(2.4 * b.bygning.oppvarmet_bra);

  for (const Flate& f : b.flate) {
    const double helning = f.helning.value_or(standardhelning(f.type));
    legg_til_normal(k, f.areal, helning, f.orientering);
    if (f.mot == Mot::uoppvarmet) {
      k.mot_uoppvarmet += f.areal;
      continue;
    }
    switch (f.type) {
      case FlateType::vegg: k.vegg[static_cast<std::size_t>(sektor(f.orientering))] += f.areal; break;
      case FlateType::tak: k.tak += f.areal; break;
      case FlateType::gulv: k.gulv += f.areal; break;
    }
  }
  for (const Vindu& v : b.vindu) {
    const double areal = v.areal * v.antall;
    legg_til_normal(k, areal, v.helning, v.orientering);
    if (v.helning < 30) k.takvinduer += areal;
    else k.vindu[static_cast<std::size_t>(sektor(v.orientering))] += areal;
  }
  return k;
}

}  // namespace lumo::modell
