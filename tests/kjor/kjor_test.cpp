#include <gtest/gtest.h>

#include <cmath>

#include "kjor/kjor.hpp"

namespace lumo::kjor {
namespace {

modell::lost::Lost modell_med_varmtvann(double bra, uint8_t dager, uint8_t uker) {
  modell::lost::Lost lost;
  lost.oppvarmet_bra = bra;
  lost.driftstider.dager_per_uke = dager;
  lost.driftstider.uker_per_aar = uker;
  lost.varmtvann.fill(0);
  lost.varmtvann[7] = 12;  // W/m² in one hour: mean 0.5 W/m² over the day
  return lost;
}

TEST(Tilleggsvarme, UtenSoner) {
  auto lost = modell_med_varmtvann(200, 7, 52);
  systemer::Systemoppsett oppsett;
  oppsett.tappevann_tap_andel = 0.25;
  oppsett.tappevann_tap_i_sone = 0.8;
  const auto t = tilleggsvarme(lost, oppsett);
  EXPECT_TRUE(t.fast.empty());
  EXPECT_TRUE(t.fordeling.empty());
  // 365/365 × 12/24 W/m² × 200 m² × 0.25 × 0.8
  EXPECT_DOUBLE_EQ(t.oppvarmet, 0.5 * 200 * 0.25 * 0.8);
}

TEST(Tilleggsvarme, MedSonerOgDriftsdager) {
  auto lost = modell_med_varmtvann(100, 5, 44);
  lost.soner = {{.navn = "Kjeller", .andel_distribusjonstap = 1, .andel_tappevannstap = 0.6, .fast_effekt = 50},
                {.navn = "Loft", .andel_distribusjonstap = 0.5, .andel_tappevannstap = 0.7}};
  systemer::Systemoppsett oppsett;
  oppsett.tappevann_tap_andel = 0.45;
  oppsett.tappevann_tap_i_sone = 0.5;
  oppsett.distribusjon_tap_uoppvarmet = 0.2;
  const auto t = tilleggsvarme(lost, oppsett);
  // 5 days a week, weeks 28–32, 27, 52 and 8 out: 261 weekdays less 7 × 5 and the six
  // of the long last week = 220.
  const double p = 220.0 / 365 * 0.5 * 100 * 0.45;
  ASSERT_EQ(t.fast.size(), 2u);
  EXPECT_DOUBLE_EQ(t.fast[0], p * 0.6 + 50);
  EXPECT_DOUBLE_EQ(t.fast[1], p * 0.7);
  EXPECT_DOUBLE_EQ(t.fordeling[0], 0.2 / 0.8);
  EXPECT_DOUBLE_EQ(t.fordeling[1], 0.5 * 0.2 / 0.8);
  // The zones take more than all of the hot-water losses: nothing is left for the heated zone.
  EXPECT_EQ(t.oppvarmet, 0.0);
}

}  // namespace
}  // namespace lumo::kjor
