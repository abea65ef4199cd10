#include <gtest/gtest.h>

#include "systemer/budsjett.hpp"

namespace lumo::systemer {
namespace {

using B = Energibaerer;

Energipost post(std::string nr, bool klimaavhengig, std::vector<Baererandel> baerere) {
  Energipost p;
  p.nr = std::move(nr);
  p.klimaavhengig = klimaavhengig;
  p.baerere = std::move(baerere);
  for (const auto& b : p.baerere) p.tilfort += b.energi;
  return p;
}

// The nine posts with 1000 kWh of electricity each; posts 1a, 1b, 3a and 3b are
// climate-dependent, as in every budget.
Energibudsjett ni_poster() {
  Energibudsjett b;
  for (auto [nr, klima] : std::vector<std::pair<std::string, bool>>{
           {"1a", true}, {"1b", true}, {"2", false}, {"3a", true}, {"3b", true},
           {"4a", false}, {"4b", false}, {"5", false}, {"6", false}})
    b.poster.push_back(post(nr, klima, {{B::Elektrisitet, 1000}}));
  return b;
}

data::Vektingsfaktorer innebygd_vekting() {
  data::Vektingsfaktorer v;
  v.elektrisitet = 1.0;
  v.fjernvarme = 0.45;
  v.fjernkjoling = 0.45;
  v.biobrensel_lukket = 0.45;
  v.biobrensel_aapen = 1.0;
  v.olje = 1.0;
  v.gass = 1.0;
  v.annet = 1.0;
  v.eksportert = 0.0;
  return v;
}

TEST(Levert, UtenKorrigeringSummererPerBaererSortert) {
  Energibudsjett b;
  // District heating appears before electricity in the post, but the result is sorted.
  b.poster.push_back(post("1a", true, {{B::Fjernvarme, 4000}, {B::Elektrisitet, 1000}}));
  b.poster.push_back(post("2", false, {{B::BiobrenselAapent, 500}, {B::Elektrisitet, 200}}));
  b.poster.push_back(post("5", false, {{B::Elektrisitet, 300}}));
  const Levert l = levert(b, innebygd_vekting(), std::nullopt, 100, 0, 0);

  ASSERT_EQ(l.per_baerer.size(), 3u);
  EXPECT_EQ(l.per_baerer[0].baerer, B::Elektrisitet);
  EXPECT_DOUBLE_EQ(l.per_baerer[0].energi, 1500);
  EXPECT_EQ(l.per_baerer[1].baerer, B::Fjernvarme);
  EXPECT_DOUBLE_EQ(l.per_baerer[1].energi, 4000);
  EXPECT_EQ(l.per_baerer[2].baerer, B::BiobrenselAapent);
  EXPECT_DOUBLE_EQ(l.levert_totalt, 6000);
  ASSERT_EQ(l.vektet.size(), 3u);
  EXPECT_DOUBLE_EQ(l.vektet[1].levert, 4000);
  EXPECT_DOUBLE_EQ(l.vektet[1].vektet, 1800);     // 0.45
  EXPECT_DOUBLE_EQ(l.vektet[2].vektet, 500);      // the "biobrensel_aapen" key
  EXPECT_DOUBLE_EQ(l.vektet_totalt, 1500 + 1800 + 500);
  EXPECT_DOUBLE_EQ(l.spesifikk_vektet, 38);
  EXPECT_FALSE(l.klimakorrigering);
}

TEST(Levert, KorrigeringDelerBareKlimaavhengigePoster) {
  klima::Korrigering k{"Et sted", 1.25, 0, 0};
  const Levert l = levert(ni_poster(), innebygd_vekting(), k, 100, 0, 0);
  // Four climate-dependent posts of 1000 / 1.25 and five others of 1000.
  ASSERT_EQ(l.per_baerer.size(), 1u);
  EXPECT_DOUBLE_EQ(l.per_baerer[0].energi, 4 * 800 + 5 * 1000);
  EXPECT_DOUBLE_EQ(l.spesifikk_vektet, 82);
  ASSERT_TRUE(l.klimakorrigering);
  EXPECT_EQ(l.klimakorrigering->sted, "Et sted");
}

TEST(Levert, EgenbrukTrekkesFraElektrisitetOgBlirAldriNegativ) {
  struct Tilfelle {
    double egenbruk, eksportert, forventet_el, forventet_netto, forventet_vektet;
  };
  // 9000 kWh electricity and 2000 kWh district heating (weight 0.45).
  for (const Tilfelle& t : std::vector<Tilfelle>{
           {0, 0, 9000, 11000, 9900},
           {3000, 500, 6000, 7500, 6900},     // export lowers netto_levert, not the weighted sum
           {20000, 0, 0, 2000, 900},          // own use above the electricity delivered
       }) {
    Energibudsjett b = ni_poster();
    b.poster[0].baerere.push_back({B::Fjernvarme, 2000});
    const Levert l = levert(b, innebygd_vekting(), std::nullopt, 10, t.egenbruk, t.eksportert);
    SCOPED_TRACE(t.egenbruk);
    EXPECT_DOUBLE_EQ(l.per_baerer[0].energi, t.forventet_el);
    EXPECT_GE(l.per_baerer[0].energi, 0);
    EXPECT_DOUBLE_EQ(l.netto_levert, t.forventet_netto);
    EXPECT_DOUBLE_EQ(l.vektet_totalt, t.forventet_vektet);
    EXPECT_DOUBLE_EQ(l.egenbruk, t.egenbruk);
    EXPECT_DOUBLE_EQ(l.eksportert, t.eksportert);
  }
}

TEST(Levert, EksportMedVektingsfaktorTrekkesFraVektetSum) {
  data::Vektingsfaktorer v = innebygd_vekting();
  v.eksportert = 0.5;
  const Levert l = levert(ni_poster(), v, std::nullopt, 1, 0, 1000);
  EXPECT_DOUBLE_EQ(l.vektet_totalt, 9000 - 500);
}

TEST(Levert, VektingsfaktorForHverBaerer) {
  data::Vektingsfaktorer v;
  v.elektrisitet = 1;
  v.olje = 2;
  v.gass = 3;
  v.fjernvarme = 4;
  v.fjernkjoling = 5;
  v.biobrensel_lukket = 6;
  v.biobrensel_aapen = 7;
  v.annet = 8;
  for (int i = 0; i < 8; ++i)
    EXPECT_DOUBLE_EQ(vektingsfaktor(v, static_cast<B>(i)), i + 1) << nokkel(static_cast<B>(i));
  EXPECT_EQ(nokkel(B::BiobrenselAapent), "biobrensel_aapent");
}

}  // namespace
}  // namespace lumo::systemer
