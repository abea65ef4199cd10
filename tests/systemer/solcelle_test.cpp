#include <gtest/gtest.h>

#include "klima/epw.hpp"
#include "klima/sol.hpp"
#include "klima/syntetisk.hpp"
#include "modell/bygning.hpp"
#include "motor/iso52016.hpp"
#include "systemer/oppsett.hpp"
#include "systemer/solcelle.hpp"

namespace lumo::systemer::solcelle {
namespace {

motor::Timeserie tom_serie() {
  motor::Timeserie s;
  for (auto* v : {&s.romoppvarming, &s.ventilasjonsvarme, &s.romkjoling, &s.ventilasjonskjoling,
                  &s.varmtvann, &s.vifter, &s.pumper, &s.belysning, &s.utstyr})
    v->assign(8760, 0.0);
  return s;
}

modell::Solcelle anlegg(double areal) {
  modell::Solcelle s;
  s.areal = areal;
  s.virkningsgrad = 0.2;
  s.ytelsesfaktor = 0.8;
  return s;
}

Systemoppsett med_kilde(Energibaerer baerer, double spf) {
  Systemoppsett o;
  Kildeandel k;
  k.baerer = baerer;
  k.spf = spf;
  k.andel_rom = 1;
  k.andel_ventilasjon = 1;
  k.andel_tappevann = 1;
  o.kilder = {k};
  o.kjoling_spf = 2.0;
  return o;
}

TEST(Solcelle, ProduksjonAvInnstraalingArealOgVirkningsgrader) {
  std::vector<double> sol(8760, 0.0);
  sol[4000] = 500;
  const Solcelleresultat r =
      fra_innstraaling(anlegg(20), sol, tom_serie(), med_kilde(Energibaerer::Elektrisitet, 1));
  ASSERT_EQ(r.timeverdier.size(), 8760u);
  EXPECT_DOUBLE_EQ(r.timeverdier[4000], 1600);
  EXPECT_DOUBLE_EQ(r.produksjon, 1.6);
  EXPECT_DOUBLE_EQ(r.eksport, 1.6);  // nothing uses electricity in that hour
  EXPECT_EQ(r.egenbruk, 0);
}

TEST(Solcelle, ProduksjonenGangesUtFaktorForFaktor) {
  // Irradiance × area × efficiency × performance ratio, left to right: multiplying the
  // three panel factors first gives 253.09956999999997 instead.
  modell::Solcelle panel;
  panel.areal = 12.7;
  panel.virkningsgrad = 0.19;
  panel.ytelsesfaktor = 0.85;
  std::vector<double> sol(8760, 0.0);
  sol[4000] = 123.4;
  const Solcelleresultat r =
      fra_innstraaling(panel, sol, tom_serie(), med_kilde(Energibaerer::Elektrisitet, 1));
  EXPECT_EQ(r.timeverdier[4000], 253.09957);
}

TEST(Solcelle, NullArealGirIngenProduksjon) {
  const Solcelleresultat r = fra_innstraaling(anlegg(0), std::vector<double>(8760, 800.0),
                                              tom_serie(), med_kilde(Energibaerer::Elektrisitet, 1));
  ASSERT_EQ(r.timeverdier.size(), 8760u);
  for (double w : r.timeverdier) ASSERT_EQ(w, 0.0);
  EXPECT_EQ(r.produksjon, 0);
  EXPECT_EQ(r.egenbruk, 0);
  EXPECT_EQ(r.eksport, 0);
}

TEST(Solcelle, EgenbrukTimeForTime) {
  std::vector<double> sol(8760, 0.0);
  sol[10] = 500;  // 1600 W
  sol[11] = 500;
  sol[12] = 500;
  motor::Timeserie s = tom_serie();
  // Hour 10: heat pump (factor 4) on 4000 W of space heat + 800 W cooling (factor 2) = 1400 W.
  s.romoppvarming[10] = 4000;
  s.romkjoling[10] = 800;
  // Hour 11: more use than production: all of it used.
  s.utstyr[11] = 1000;
  s.belysning[11] = 500;
  s.vifter[11] = 200;
  s.pumper[11] = 100;
  // Hour 12: hot water 1000 W at factor 4 = 250 W; ventilation heating is not counted.
  s.varmtvann[12] = 1000;
  s.ventilasjonsvarme[12] = 5000;
  const Solcelleresultat r =
      fra_innstraaling(anlegg(20), sol, s, med_kilde(Energibaerer::Elektrisitet, 4));
  EXPECT_DOUBLE_EQ(r.produksjon, 4.8);
  EXPECT_DOUBLE_EQ(r.egenbruk, (1400 + 1600 + 250) / 1000.0);
  EXPECT_DOUBLE_EQ(r.eksport, (200 + 0 + 1350) / 1000.0);
  EXPECT_DOUBLE_EQ(r.produksjon, r.egenbruk + r.eksport);
}

TEST(Solcelle, FjernvarmeTrekkerIkkePaaSolstrommen) {
  std::vector<double> sol(8760, 0.0);
  sol[0] = 500;
  motor::Timeserie s = tom_serie();
  s.romoppvarming[0] = 10000;
  s.varmtvann[0] = 3000;
  s.belysning[0] = 300;
  const Solcelleresultat r =
      fra_innstraaling(anlegg(20), sol, s, med_kilde(Energibaerer::Fjernvarme, 0.9));
  EXPECT_DOUBLE_EQ(r.egenbruk, 0.3);
  EXPECT_DOUBLE_EQ(r.eksport, 1.3);
}

TEST(Solcelle, VaeraretGirNullOmNattenOgProduksjonOmDagen) {
  const klima::Vaerdata vaer = klima::Vaerdata::fra_tekst(klima::syntetisk_epw({}));
  const Solcelleresultat r = beregn(anlegg(20), vaer, tom_serie(),
                                    med_kilde(Energibaerer::Elektrisitet, 1), 0.2);
  ASSERT_EQ(r.timeverdier.size(), 8760u);
  std::size_t netter = 0, dager_med_sol = 0;
  for (std::size_t t = 0; t < 8760; ++t) {
    if (klima::solposisjon(vaer, t).hoyde <= 0) {
      ++netter;
      ASSERT_EQ(r.timeverdier[t], 0.0) << t;
    } else if (r.timeverdier[t] > 0) {
      ++dager_med_sol;
    }
  }
  EXPECT_GT(netter, 3000u);
  EXPECT_GT(dager_med_sol, 3000u);
  // 20 m² × 0.2 × 0.8 of the irradiance on the 30° south-facing plane.
  const std::vector<double> plan = klima::innstraaling_aar(vaer, 30, 180, 0.2);
  EXPECT_EQ(r.timeverdier[4357], plan[4357] * 20 * 0.2 * 0.8);
  EXPECT_NEAR(r.produksjon, r.eksport, 1e-9);  // no electricity use at all
}

}  // namespace
}  // namespace lumo::systemer::solcelle
