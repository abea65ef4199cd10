#include <gtest/gtest.h>

#include "motor/iso52016.hpp"
#include "systemer/effekt.hpp"
#include "systemer/oppsett.hpp"

namespace lumo::systemer {
namespace {

motor::Timeserie tom_serie() {
  motor::Timeserie s;
  for (auto* v : {&s.romoppvarming, &s.ventilasjonsvarme, &s.romkjoling, &s.ventilasjonskjoling,
                  &s.varmtvann, &s.vifter, &s.pumper, &s.belysning, &s.utstyr})
    v->assign(8760, 0.0);
  return s;
}

TEST(Effektbehov, UtenBehovErAltNullITimeNull) {
  const Effektbehov e = effektbehov(tom_serie(), Systemoppsett{});
  EXPECT_EQ(e.termisk_w, 0);
  EXPECT_EQ(e.termisk_time, 0u);
  EXPECT_EQ(e.elspesifikk_w, 0);
  EXPECT_EQ(e.samlet_w, 0);
  EXPECT_EQ(e.samlet_time, 0u);
}

TEST(Effektbehov, TermiskMedTapOgTidligsteTimeVedLikhet) {
  motor::Timeserie s = tom_serie();
  Systemoppsett o;
  o.distribusjon_tap_uoppvarmet = 0.006;
  o.tappevann_tap_andel = 0.25;
  s.romoppvarming[100] = 5000;
  s.romoppvarming[200] = 5000;  // a tie: the earlier hour is kept
  s.varmtvann[300] = 3000;      // 3750 with losses
  s.romkjoling[400] = 4000;
  s.belysning[200] = 100;
  s.utstyr[500] = 300;
  s.vifter[500] = 50;
  const Effektbehov e = effektbehov(s, o);
  EXPECT_NEAR(e.termisk_w, 5030.181086519115, 1e-9);
  EXPECT_EQ(e.termisk_time, 100u);
  EXPECT_DOUBLE_EQ(e.elspesifikk_w, 350);
  EXPECT_EQ(e.elspesifikk_time, 500u);
  EXPECT_NEAR(e.samlet_w, 5130.181086519115, 1e-9);
  EXPECT_EQ(e.samlet_time, 200u);
}

TEST(Effektbehov, KortSerieLesesIkkeForbiSlutten) {
  motor::Timeserie s = tom_serie();
  s.utstyr.resize(10);
  s.utstyr[9] = 7;
  const Effektbehov e = effektbehov(s, Systemoppsett{});
  EXPECT_EQ(e.elspesifikk_w, 7);
  EXPECT_EQ(e.elspesifikk_time, 9u);
}

}  // namespace
}  // namespace lumo::systemer
