/*
 * Tests Varmetapsbudsjett::beregn on a 100 m² model: transmission per part per m² of floor, the
 * sums built from them, and infiltration under each ventilation type and shielding class. Each
 * test takes a fresh grunnlag and changes only a few fields.
 */
#include <gtest/gtest.h>

#include "motor/modeller.hpp"
#include "motor/varmetap.hpp"

namespace lumo::motor {
namespace {

using namespace testmodell;
using modell::Lost;

// 100 m², 250 m³, n50 2, moderate shielding, 2 m³/(h·m²).
Lost grunnlag() {
  Lost l = bolig();
  l.oppvarmet_bra = 100;
  l.oppvarmet_volum = 250;
  l.n50 = 2;
  l.luftmengde = 2;
  // 5 W/K of thermal bridges gives 5 / 100 = 0.05 per m² and the last 5 in the W/K total below.
  l.kuldebroer = 5;
  l.flater = {vegg(40, 0.2, 0), tak(100, 0.15), gulv_mot_grunn(100, 0.1),
              vindu(10, 0.8, 180)};
  l.flater[2].u_verdi = 0.05;  // ground equivalent: the budget uses the construction's value
  return l;
}

TEST(Varmetap, DelerOgSummer) {
  const Varmetapsbudsjett b = Varmetapsbudsjett::beregn(grunnlag());
  EXPECT_DOUBLE_EQ(b.vegger, 40 * 0.2 / 100);
  EXPECT_DOUBLE_EQ(b.tak, 100 * 0.15 / 100);
  EXPECT_DOUBLE_EQ(b.gulv, 100 * 0.1 / 100);
  EXPECT_DOUBLE_EQ(b.vinduer_dorer, 10 * 0.8 / 100);
  EXPECT_DOUBLE_EQ(b.kuldebroer, 0.05);
  // EXPECT_EQ is exact, so this fixes the summation order: windows, then (roof + walls + floor),
  // then thermal bridges.
  EXPECT_EQ(b.transmisjon, b.vinduer_dorer + (b.tak + b.vegger + b.gulv) + b.kuldebroer);
  EXPECT_DOUBLE_EQ(b.transmisjon_w_per_k, 8 + 15 + 10 + 8 + 5);
  // Natural ventilation: D = 1, H_inf = e · n50 · V / 3.
  EXPECT_DOUBLE_EQ(b.infiltrasjon_w_per_k, 0.07 * 2 * 250 / 3);
  EXPECT_DOUBLE_EQ(b.infiltrasjon, b.infiltrasjon_w_per_k / 100);
  EXPECT_EQ(b.klimaskjerm, b.transmisjon + b.infiltrasjon);
  // 2 m³/(h·m²) on 100 m² is 200 m³/h, and 200 / 3 ≈ 66.7 W/K.
  EXPECT_DOUBLE_EQ(b.ventilasjon_w_per_k, 200.0 / 3);
  EXPECT_EQ(b.totalt, b.klimaskjerm + b.ventilasjon);
}

TEST(Varmetap, VeggMotUoppvarmetOgTakvindu) {
  Lost l = grunnlag();
  l.flater[0].mot = modell::Mot::uoppvarmet;
  l.flater[0].b_faktor = 0.5;
  l.flater[3].type = modell::FlateType::tak;  // a roof window is still a window
  const Varmetapsbudsjett b = Varmetapsbudsjett::beregn(l);
  EXPECT_DOUBLE_EQ(b.vegger, 40 * 0.2 * 0.5 / 100);
  EXPECT_DOUBLE_EQ(b.tak, 0.15);
  EXPECT_DOUBLE_EQ(b.vinduer_dorer, 0.08);
  // A b-factor below 1 on an outdoor wall does not count.
  l.flater[0].mot = modell::Mot::ute;
  EXPECT_DOUBLE_EQ(Varmetapsbudsjett::beregn(l).vegger, 40 * 0.2 / 100);
}

TEST(Varmetap, InfiltrasjonEtterVentilasjonstype) {
  Lost l = grunnlag();
  l.ventilasjonstype = modell::VentilasjonType::balansert;
  l.gjenvinning = 0.8;
  const Varmetapsbudsjett bal = Varmetapsbudsjett::beregn(l);
  EXPECT_DOUBLE_EQ(bal.infiltrasjon_w_per_k, 0.07 * 2 * 250 / 3);
  // Recovery of 0.8 leaves a fifth of the ventilation loss: 66.7 / 5 ≈ 13.3 W/K.
  EXPECT_NEAR(bal.ventilasjon_w_per_k, 200.0 / 3 / 5, 1e-12);

  l.ventilasjonstype = modell::VentilasjonType::avtrekk;
  l.gjenvinning = 0;
  const Varmetapsbudsjett avt = Varmetapsbudsjett::beregn(l);
  // x = 200 / 500 = 0.4; the denominator is 1 + 214.3 · 0.16 ≈ 35.3, so infiltration falls to
  // about 0.33 W/K.
  const double x = 200.0 / (250 * 2);
  EXPECT_DOUBLE_EQ(avt.infiltrasjon_w_per_k, 0.07 * 2 / (1 + 15 / 0.07 * x * x) * 250 / 3);
  EXPECT_LT(avt.infiltrasjon_w_per_k, bal.infiltrasjon_w_per_k);

  l.skjerming = modell::Skjerming::utsatt;
  l.ventilasjonstype = modell::VentilasjonType::naturlig;
  // Exposed shielding uses coefficient 0.10 in place of 0.07.
  EXPECT_DOUBLE_EQ(Varmetapsbudsjett::beregn(l).infiltrasjon_w_per_k, 0.10 * 2 * 250 / 3);
  l.n50 = 0;  // no leakage: no infiltration, and no division by zero
  EXPECT_EQ(Varmetapsbudsjett::beregn(l).infiltrasjon_w_per_k, 0.0);
}

}  // namespace
}  // namespace lumo::motor
