// Chain elimination against the assembled dense system, one hour of a large network.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "motor/eliminering.hpp"
#include "motor/nettverk.hpp"

namespace lumo::motor {
namespace {

TEST(Eliminering, StortNettverkSomTettLosning) {
  std::mt19937 tilfeldig(7);
  std::uniform_real_distribution<double> jevn(0, 1);
  auto sol = std::make_shared<const std::vector<double>>(8760, 420.0);

  std::vector<Del> deler;
  std::size_t n = 2;
  for (int i = 0; i < 180; ++i) {
    Del d;
    d.er_vindu = i % 3 == 0;
    d.antall_noder = d.er_vindu ? 2 : 5;
    d.forste_node = n;
    n += d.antall_noder;
    d.areal = 0.5 + 40 * jevn(tilfeldig);
    d.konduktans = d.areal * (0.2 + 8 * jevn(tilfeldig));
    d.ytre_konduktans = 24.14 * d.areal;
    d.kapasiteter.assign(d.antall_noder, 0.0);
    if (!d.er_vindu)
      for (auto& c : d.kapasiteter) c = jevn(tilfeldig) < 0.5 ? 0 : 1e5 * d.areal * jevn(tilfeldig);
    d.absorptans = d.er_vindu ? 0 : 0.7;
    d.himmelfaktor = jevn(tilfeldig);
    d.b_faktor = jevn(tilfeldig);
    d.mot = static_cast<Rand>(i % 3 == 0 ? 0 : i % 4 % 3);
    if (d.mot == Rand::uoppvarmet && i % 5 == 0) d.sone = static_cast<std::size_t>(i % 2);
    d.innstraaling = sol;
    deler.push_back(std::move(d));
  }

  Kontekst k;
  k.deler = deler;
  k.n = n;
  for (const Del& d : deler) k.sum_areal += d.areal;
  k.sonetemperaturer = {4.5, -1.25};
  k.c_z = 1.2e7;
  k.h_inf = 150;
  k.h_ve = 900;
  k.t_tilluft = 17.5;
  k.t_ute = -8;
  k.t_himmel = -19;
  k.t_grunn = 4;
  k.t_forrige = 20.5;
  k.phi_int = 6000;
  k.phi_sol = 2500;
  k.time = 4000;
  std::vector<double> forrige(n);
  for (auto& t : forrige) t = 10 + 12 * jevn(tilfeldig);

  Eliminering e = elimineringsgrunnlag(deler, n);
  ny_time(e, k, forrige);
  std::vector<double> noder(n);
  for (double phi : {0.0, 12000.0, -4000.0}) {
    const std::vector<double> tett = k.los(forrige, phi);
    const Luftpar par = los(e, k, forrige[0], phi);
    EXPECT_NEAR(par.luft, tett[0], 1e-10);
    EXPECT_NEAR(par.straaling, tett[1], 1e-10);
    fyll_noder(e, par, noder);
    for (std::size_t j = 0; j < n; ++j) ASSERT_NEAR(noder[j], tett[j], 1e-10) << j;
  }
  EXPECT_TRUE(kan_elimineres(deler, k.c_z, k.h_inf));
  // A window with U 0 (floored to 1e-6) and a sliver of a surface still take the fast path.
  deler[3].konduktans = 0.4 * 1e-6;
  deler[17].areal = 5e-9;
  EXPECT_TRUE(kan_elimineres(deler, k.c_z, k.h_inf));
  deler[3].konduktans = 0;
  EXPECT_FALSE(kan_elimineres(deler, k.c_z, k.h_inf));
  deler[3].konduktans = 1;
  deler[17].areal = 0;
  EXPECT_FALSE(kan_elimineres(deler, k.c_z, k.h_inf));
  EXPECT_FALSE(kan_elimineres({}, k.c_z, k.h_inf));
}

}  // namespace
}  // namespace lumo::motor
