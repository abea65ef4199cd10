/*
 * Tests the energy budget and delivered energy from the systemer module. Each test starts from an
 * all-zero hourly series, puts a known number of kWh into chosen series, and describes the heat
 * sources by carrier, seasonal factor and shares of room, ventilation and tap-water heat. The nine
 * budget posts are then checked for order, losses, supplied energy, carrier split and factors,
 * using hand-computed numbers. A final case checks that extreme loss shares and a zero factor
 * still give finite results.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "motor/iso52016.hpp"
#include "systemer/oppsett.hpp"

namespace lumo::systemer {
namespace {

using B = Energibaerer;
using modell::VarmekildeType;

// A year of zeros in every series the budget reads, with `kwh` spread over the first hour.
struct Serie {
  // Timeserie is filled so each series the budget reads has 8760 hours; series that are not listed
  // are left empty.
  motor::Timeserie s;
  Serie() {
    for (auto* v : {&s.romoppvarming, &s.ventilasjonsvarme, &s.romkjoling, &s.ventilasjonskjoling,
                    &s.varmtvann, &s.vifter, &s.pumper, &s.belysning, &s.utstyr})
      v->assign(8760, 0.0);
  }
  // Selects a series by pointer to member and splits `kwh` in half between hour 0 and hour 8759,
  // in watts, so 8000 kWh becomes 4,000,000 W in each hour and the yearly total stays 8000 kWh;
  // returns *this so calls can be chained.
  Serie& med(std::vector<double> motor::Timeserie::*felt, double kwh) {
    (s.*felt)[0] = kwh * 1000 / 2;
    (s.*felt)[8759] = kwh * 1000 / 2;
    return *this;
  }
};

Kildeandel kilde(B baerer, double spf, double rom, double vent, double tv) {
  Kildeandel k;
  k.baerer = baerer;
  k.spf = spf;
  k.andel_rom = rom;
  k.andel_ventilasjon = vent;
  k.andel_tappevann = tv;
  return k;
}

// One electric source with factor 1 covers every use, tap-water losses are 25 % and the cooling
// factor is 3.
Systemoppsett bare_direkte_el() {
  Systemoppsett o;
  o.kilder = {kilde(B::Elektrisitet, 1.0, 1, 1, 1)};
  o.tappevann_tap_andel = 0.25;
  o.kjoling_spf = 3.0;
  return o;
}

TEST(Energibudsjett, NiPosterIFastRekkefolge) {
  const Energibudsjett b = energibudsjett(Serie().s, bare_direkte_el());
  ASSERT_EQ(b.poster.size(), 9u);
  const std::vector<std::tuple<std::string, std::string, bool>> forventet = {
      {"1a", "Romoppvarming", true},   {"1b", "Ventilasjonsvarme", true},
      {"2", "Varmtvann", false},       {"3a", "Romkjøling", true},
      {"3b", "Ventilasjonskjøling", true}, {"4a", "Vifter", false},
      {"4b", "Pumper", false},         {"5", "Belysning", false},
      {"6", "Teknisk utstyr", false}};
  for (std::size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(b.poster[i].nr, std::get<0>(forventet[i]));
    EXPECT_EQ(b.poster[i].navn, std::get<1>(forventet[i]));
    EXPECT_EQ(b.poster[i].klimaavhengig, std::get<2>(forventet[i]));
  }
}

// The tap-water loss is 2000 × 0.25 = 500, so netto_totalt is 8000 + 2000 + 1000 = 11000, while
// brutto and tilfort add the 500 to give 11500.
TEST(Energibudsjett, UtenVarmekilderOgKjolingErAltElektrisitet) {
  Serie s;
  s.med(&motor::Timeserie::romoppvarming, 8000)
      .med(&motor::Timeserie::varmtvann, 2000)
      .med(&motor::Timeserie::belysning, 1000);
  const Energibudsjett b = energibudsjett(s.s, bare_direkte_el());
  for (const Energipost& p : b.poster) {
    ASSERT_EQ(p.baerere.size(), 1u) << p.nr;
    EXPECT_EQ(p.baerere[0].baerer, B::Elektrisitet) << p.nr;
  }
  // Zero cooling: nothing supplied, factor 0, but the carrier entry is there.
  const Energipost& kjol = b.poster[3];
  EXPECT_EQ(kjol.netto, 0);
  EXPECT_EQ(kjol.tilfort, 0);
  EXPECT_EQ(kjol.spf, 0);
  EXPECT_EQ(kjol.baerere[0].energi, 0);
  // Hot water carries its system's losses.
  EXPECT_DOUBLE_EQ(b.poster[2].netto, 2000);
  EXPECT_DOUBLE_EQ(b.poster[2].tap, 500);
  EXPECT_DOUBLE_EQ(b.poster[2].tilfort, 2500);
  EXPECT_DOUBLE_EQ(b.netto_totalt, 11000);
  EXPECT_DOUBLE_EQ(b.brutto_totalt, 11500);
  EXPECT_DOUBLE_EQ(b.tilfort_totalt, 11500);
}

// The heat pump takes 70 %: 7000 / 3.5 = 2000 kWh; the direct rest is 3000 / 1 = 3000 kWh.
// Supplied energy is 5000 kWh, the effective factor 10000 / 5000 = 2, and both electric shares
// merge into one carrier entry.
TEST(Energibudsjett, VarmepumpeMedDirekteElektriskRest) {
  Systemoppsett o = bare_direkte_el();
  o.kilder = {kilde(B::Elektrisitet, 3.5, 0.7, 0, 0), kilde(B::Elektrisitet, 1.0, 0.3, 1, 1)};
  Serie s;
  s.med(&motor::Timeserie::romoppvarming, 10000);
  const Energipost p = energibudsjett(s.s, o).poster[0];
  EXPECT_DOUBLE_EQ(p.tilfort, 5000);
  EXPECT_DOUBLE_EQ(p.spf, 2.0);
  ASSERT_EQ(p.baerere.size(), 1u);
  EXPECT_DOUBLE_EQ(p.baerere[0].energi, 5000);
}

TEST(Energibudsjett, BaererneIRekkefolgenDeForstOpptrer) {
  Systemoppsett o = bare_direkte_el();
  o.kilder = {kilde(B::Fjernvarme, 0.9, 0.5, 0.5, 0), kilde(B::Elektrisitet, 3.0, 0.5, 0.5, 1),
              kilde(B::Fjernvarme, 0.9, 0.0, 0.0, 0)};  // a share of 0 adds no entry
  Serie s;
  s.med(&motor::Timeserie::romoppvarming, 9000);
  const Energibudsjett b = energibudsjett(s.s, o);
  const Energipost& p = b.poster[0];
  ASSERT_EQ(p.baerere.size(), 2u);
  EXPECT_EQ(p.baerere[0].baerer, B::Fjernvarme);
  // District heating covers half of 9000 kWh: 4500 / 0.9 = 5000 kWh; the heat pump covers the
  // other half: 4500 / 3 = 1500 kWh.
  EXPECT_DOUBLE_EQ(p.baerere[0].energi, 5000);
  EXPECT_EQ(p.baerere[1].baerer, B::Elektrisitet);
  EXPECT_DOUBLE_EQ(p.baerere[1].energi, 1500);
  // Hot water is covered by the heat pump alone.
  ASSERT_EQ(b.poster[2].baerere.size(), 1u);
  EXPECT_EQ(b.poster[2].baerere[0].baerer, B::Elektrisitet);

  data::Vektingsfaktorer v;
  v.elektrisitet = 1;
  v.fjernvarme = 0.45;
  const Levert l = levert(b, v, std::nullopt, 100, 0, 0);
  // Within the post district heating comes first, yet the delivered totals are expected in the
  // order electricity, then district heating.
  ASSERT_EQ(l.per_baerer.size(), 2u);
  EXPECT_EQ(l.per_baerer[0].baerer, B::Elektrisitet);
  EXPECT_EQ(l.per_baerer[1].baerer, B::Fjernvarme);
}

TEST(Energibudsjett, DistribusjonstapOgKjoling) {
  Systemoppsett o = bare_direkte_el();
  o.distribusjon_tap_uoppvarmet = 0.2;
  o.kjoling_spf = 2.5;
  Serie s;
  s.med(&motor::Timeserie::ventilasjonsvarme, 800).med(&motor::Timeserie::romkjoling, 1000);
  Energibudsjett b = energibudsjett(s.s, o);
  // The loss is counted as a share of brutto: 800 / (1 − 0.2) = 1000, so tap is 200. Cooling is
  // 1000 / 2.5 = 400 kWh supplied.
  EXPECT_DOUBLE_EQ(b.poster[1].tap, 200);
  EXPECT_DOUBLE_EQ(b.poster[1].brutto, 1000);
  EXPECT_DOUBLE_EQ(b.poster[3].tilfort, 400);
  EXPECT_DOUBLE_EQ(b.poster[3].spf, 2.5);

  // A loss share of 1 or more, or a factor of 0, stays finite.
  o.distribusjon_tap_uoppvarmet = 1.5;
  o.kilder[0].spf = 0;
  b = energibudsjett(s.s, o);
  EXPECT_TRUE(std::isfinite(b.poster[1].tap));
  EXPECT_TRUE(std::isfinite(b.poster[1].tilfort));
  EXPECT_TRUE(std::isfinite(b.tilfort_totalt));
}

}  // namespace
}  // namespace lumo::systemer
