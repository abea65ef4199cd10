/*
 * Builds small resolved building models and weather years for the simulation tests. vegg fills
 * every field a wall needs, and tak and gulv_mot_grunn start from vegg and then change tilt, type,
 * absorptance and boundary, so a change to vegg's defaults carries into both. vindu fills its own
 * record, and bolig_med_flater adds a fixed envelope built from all four helpers to bolig. vaer
 * parses its synthetic year once and returns that same object, while konstant_vaer builds a fresh
 * 8760-hour year on each call.
 */
#include "motor/modeller.hpp"

#include "klima/syntetisk.hpp"

namespace lumo::motor::testmodell {

using modell::FlateType;
using modell::LostFlate;
using modell::Masseplassering;
using modell::Mot;

LostFlate vegg(double areal, double u, double orientering, Masseplassering plass, double kappa) {
  LostFlate f;
  f.navn = "vegg";
  f.areal = areal;
  // The same U goes into both u_verdi and u_konstruksjon; a test that needs them to differ, as the
  // heat-loss budget does for a ground floor, must overwrite one afterwards.
  f.u_verdi = f.u_konstruksjon = u;
  // Tilt in degrees: 90 for walls and windows, 0 for the roof, 180 for a downward-facing floor.
  f.helning = 90;
  f.orientering = orientering;
  f.varmekapasitet = kappa;
  f.absorptans = 0.6;
  f.type = FlateType::vegg;
  f.mot = Mot::ute;
  f.masseplassering = plass;
  return f;
}

LostFlate tak(double areal, double u) {
  // Every roof gets inner mass of 30000 and orientation 0, whatever the caller needs.
  LostFlate f = vegg(areal, u, 0, Masseplassering::innvendig, 30000);
  f.navn = "tak";
  f.helning = 0;
  f.type = FlateType::tak;
  f.absorptans = 0.8;
  return f;
}

LostFlate gulv_mot_grunn(double areal, double u) {
  // The ground floor reuses vegg's 0.6 absorptance; only capacity (120000), tilt, type and
  // boundary change.
  LostFlate f = vegg(areal, u, 0, Masseplassering::innvendig, 120000);
  f.navn = "gulv";
  f.helning = 180;
  f.type = FlateType::gulv;
  f.mot = Mot::grunn;
  return f;
}

// A window leaves varmekapasitet, absorptans, type and mot at LostFlate's own defaults; only
// er_vindu marks it as a window.
LostFlate vindu(double areal, double u, double orientering, double g, double skjermingsfaktor,
                bool automatisk) {
  LostFlate f;
  f.navn = "vindu";
  f.areal = areal;
  f.u_verdi = f.u_konstruksjon = u;
  f.helning = 90;
  f.orientering = orientering;
  f.g_eff = g;
  f.skjermingsfaktor = skjermingsfaktor;
  f.automatisk_skjerming = automatisk;
  f.er_vindu = true;
  return f;
}

modell::Lost bolig() {
  modell::Lost l;
  l.navn = "testbolig";
  l.oppvarmet_bra = 120;
  l.oppvarmet_volum = 288;
  l.n50 = 2.5;
  l.skjerming = modell::Skjerming::moderat;
  l.ventilasjonstype = modell::VentilasjonType::naturlig;
  l.luftmengde = 1.2;
  l.luftmengde_natt = 1.2;
  l.tilluft = 19;
  l.settpunkt_oppvarming = 21;
  l.settpunkt_natt = 21;
  l.settpunkt_kjoling = 24;
  l.settpunkt_lufting = 24;
  l.maks_luftmengde = 8;
  l.innvendig_varmekapasitet = 10000;
  l.albedo = 0.2;
  // Hour t runs 0–23: lighting is on for t in 7..22 and hot water for t in 6..21, which match the
  // belysning {7, 23} and varmtvann {6, 22} windows below.
  for (std::size_t t = 0; t < 24; ++t) {
    l.belysning[t] = t >= 7 && t < 23 ? 1.95 : 0;
    l.utstyr[t] = 3.0;
    l.utstyr_varme[t] = 1.8;
    l.personer[t] = 1.5;
    l.varmtvann[t] = t >= 6 && t < 22 ? 5.1 : 0;
    l.pumper[t] = 0.5;
  }
  l.driftstider.oppvarming = {0, 24};
  l.driftstider.belysning = {7, 23};
  l.driftstider.utstyr = {0, 24};
  l.driftstider.varmtvann = {6, 22};
  l.driftstider.personer = {0, 24};
  l.driftstider.ventilasjon = {0, 24};
  l.driftstider.dager_per_uke = 7;
  l.driftstider.uker_per_aar = 52;
  return l;
}

modell::Lost bolig_med_flater() {
  modell::Lost l = bolig();
  // Walls face 0, 90, 180 and 270. The 180° window has automatic shading (g 0.5, factor 0.4), the
  // 270° one manual shading with factor 0.8, and the other two use the defaults g 0.5, factor 1.
  l.flater = {vegg(30, 0.22, 0),    vegg(24, 0.22, 90),   vegg(30, 0.22, 180),
              vegg(24, 0.22, 270),  tak(60, 0.18),        gulv_mot_grunn(60, 0.15),
              vindu(3, 1.0, 0),     vindu(4, 1.0, 90),    vindu(8, 1.0, 180, 0.5, 0.4, true),
              vindu(4, 1.0, 270, 0.5, 0.8)};
  return l;
}

const klima::Vaerdata& vaer() {
  // A function-local static is initialised on the first call only, and the language makes that
  // initialisation thread-safe; every later call returns the same reference.
  static const klima::Vaerdata v = klima::Vaerdata::fra_tekst(klima::syntetisk_epw({}));
  return v;
}

klima::Vaerdata konstant_vaer(double temperatur, double himmel) {
  klima::Vaerdata v;
  v.sted = "Konstant";
  v.breddegrad = 60;
  v.lengdegrad = 15;
  v.tidssone = 1;
  // 8760 hours is a 365-day year; global, direct and diffuse radiation are zero and the wind is
  // still.
  v.temperatur.assign(8760, temperatur);
  v.relativ_fuktighet.assign(8760, 70);
  v.globalstraaling.assign(8760, 0);
  v.direktestraaling.assign(8760, 0);
  v.diffusstraaling.assign(8760, 0);
  v.himmelstraaling.assign(8760, himmel);
  v.vind.assign(8760, 0);
  return v;
}

}  // namespace lumo::motor::testmodell
