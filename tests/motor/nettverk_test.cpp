#include <gtest/gtest.h>

#include <memory>

#include "felles/feil.hpp"
#include "motor/nettverk.hpp"

namespace lumo::motor {
namespace {

// One window between outdoor air and a zone fed only by supply air, without any heat
// capacity: the chain is a row of conductances in series and its temperatures follow
// from the one heat flow through it.
TEST(Nettverk, VinduISerieMedTilluft) {
  Del vindu;
  vindu.er_vindu = true;
  vindu.antall_noder = 2;
  vindu.forste_node = 2;
  vindu.kapasiteter = {0, 0};
  vindu.areal = 4;
  vindu.konduktans = 4 / 0.9;
  vindu.ytre_konduktans = 24.14 * 4;
  vindu.himmelfaktor = 0.5;
  vindu.innstraaling = std::make_shared<const std::vector<double>>(8760, 0.0);
  const std::vector<Del> deler = {vindu};

  Kontekst k;
  k.deler = deler;
  k.n = 4;
  k.sum_areal = 4;
  k.h_ve = 30;
  k.t_tilluft = 20;
  k.t_ute = -10;
  k.t_himmel = -10;
  const std::vector<double> forrige(4, 99.0);  // no capacity: the past does not matter
  const auto t = k.los(forrige, 0);

  const double g = 1 / (1 / 30.0 + 1 / (2.5 * 4) + 1 / vindu.konduktans + 1 / (24.14 * 4));
  const double q = g * (20 - -10);
  EXPECT_NEAR(t[0], 20 - q / 30, 1e-9);
  EXPECT_NEAR(t[3], t[0] - q / (2.5 * 4), 1e-9);
  EXPECT_NEAR(t[1], t[3], 1e-9);  // the radiant node sees only this surface
  EXPECT_NEAR(t[2], -10 + q / (24.14 * 4), 1e-9);

  // 100 W at the air node: all of it leaves through the two paths in parallel.
  const auto med = k.los(forrige, 100);
  const double ut = 30 * (med[0] - 20) + (24.14 * 4) * (med[2] - -10);
  EXPECT_NEAR(ut, 100, 1e-9);
}

TEST(Nettverk, UtenElementerErStraalingsnodenTom) {
  Kontekst k;
  k.c_z = 1.2e6;
  try {
    k.los(std::vector<double>(2, 20.0), 0);
    FAIL();
  } catch (const felles::Feil& f) {
    EXPECT_EQ(f.kjede.front(), "singulær matrise i timesberegningen (rad 1)");
  }
}

}  // namespace
}  // namespace lumo::motor
