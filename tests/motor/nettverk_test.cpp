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

// Every node of the solved system keeps its heat balance over the hour: storage equals
// the flows from its neighbours, its boundary and its share of the gains. Written node by
// node as flows, independently of how the matrix is laid out.
TEST(Nettverk, HverNodeIVarmebalanse) {
  auto sol = std::make_shared<const std::vector<double>>(8760, 310.0);
  auto del = [&](bool vindu, Rand mot, double areal, double k, std::vector<double> kap) {
    Del d;
    d.er_vindu = vindu;
    d.antall_noder = vindu ? 2 : 5;
    d.kapasiteter = std::move(kap);
    d.areal = areal;
    d.konduktans = k;
    d.ytre_konduktans = 24.14 * areal;
    d.absorptans = vindu ? 0 : 0.7;
    d.himmelfaktor = 0.75;
    d.b_faktor = 0.4;
    d.mot = mot;
    d.innstraaling = sol;
    return d;
  };
  std::vector<Del> deler = {
      del(false, Rand::ute, 20, 18, {1e6, 2e6, 2e6, 2e6, 1e6}),
      del(false, Rand::grunn, 40, 30, {0, 0, 0, 0, 9e6}),
      del(false, Rand::uoppvarmet, 12, 10, {0, 0, 3e6, 0, 0}),
      del(false, Rand::uoppvarmet, 8, 6, {4e5, 0, 0, 0, 0}),
      del(true, Rand::ute, 6, 7.5, {0, 0}),
  };
  deler[2].sone = 1;  // the zone's own temperature; element 3 uses its b-factor
  std::size_t n = 2;
  for (Del& d : deler) {
    d.forste_node = n;
    n += d.antall_noder;
  }

  Kontekst k;
  k.deler = deler;
  k.n = n;
  for (const Del& d : deler) k.sum_areal += d.areal;
  k.sonetemperaturer = {9.5, 3.25};
  k.c_z = 1.5e6;
  k.h_inf = 40;
  k.h_ve = 55;
  k.t_tilluft = 16;
  k.t_ute = -6;
  k.t_himmel = -20;
  k.t_grunn = 4.5;
  k.t_forrige = 20.5;
  k.phi_int = 900;
  k.phi_sol = 400;
  k.time = 100;
  std::vector<double> forrige(n);
  for (std::size_t j = 0; j < n; ++j) forrige[j] = 12 + 0.7 * static_cast<double>(j);
  const double phi = 1234;
  const std::vector<double> t = k.los(forrige, phi);
  ASSERT_EQ(t.size(), n);

  const double dt = 3600;
  std::vector<double> rest(n, 0.0);  // storage minus inflow, per node
  rest[0] = k.c_z / dt * (t[0] - forrige[0]) - k.h_inf * (k.t_ute - t[0]) -
            k.h_ve * (k.t_tilluft - t[0]) - 0.4 * k.phi_int - phi;
  const double rand[] = {(4.14 * (0.25 * -6 + 0.75 * -20) + 20 * -6) / 24.14, 4.5, 3.25,
                         20.5 - 0.4 * (20.5 - -6), 0};
  for (std::size_t e = 0; e < deler.size(); ++e) {
    const Del& d = deler[e];
    const std::size_t f = d.forste_node, l = d.indre_node();
    for (std::size_t j = f; j <= l; ++j) {
      rest[j] += d.kapasiteter[j - f] / dt * (t[j] - forrige[j]);
      if (j > f) rest[j] -= d.konduktans * (t[j - 1] - t[j]);
      if (j < l) rest[j] -= d.konduktans * (t[j + 1] - t[j]);
    }
    const double t_x = e == 4 ? rand[0] : rand[e];
    rest[f] -= d.ytre_konduktans * (t_x - t[f]) + (d.er_vindu ? 0 : d.areal * 0.7 * 310);
    rest[l] -= 2.5 * d.areal * (t[0] - t[l]) + 5.13 * d.areal * (t[1] - t[l]) +
               d.areal / k.sum_areal * (0.6 * 900 + 400);
    rest[0] -= 2.5 * d.areal * (t[l] - t[0]);
    rest[1] -= 5.13 * d.areal * (t[l] - t[1]);
  }
  for (std::size_t j = 0; j < n; ++j) EXPECT_NEAR(rest[j], 0, 1e-7) << "node " << j;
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
