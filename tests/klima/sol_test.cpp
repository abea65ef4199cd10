#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "hjelp.hpp"
#include "klima/epw.hpp"
#include "klima/sol.hpp"
#include "klima/syntetisk.hpp"

namespace lumo::klima {
namespace {

constexpr double grad = std::numbers::pi / 180.0;

Vaerdata sted(double bredde, double lengde, double sone, double globalt = 0, double direkte = 0,
              double diffust = 0) {
  Vaerdata v;
  v.breddegrad = bredde;
  v.lengdegrad = lengde;
  v.tidssone = sone;
  v.globalstraaling.assign(timer_per_aar, globalt);
  v.direktestraaling.assign(timer_per_aar, direkte);
  v.diffusstraaling.assign(timer_per_aar, diffust);
  v.temperatur.assign(timer_per_aar, 0);
  return v;
}

double tidsjevning(double n) {
  const double b = (n - 81) * 360.0 / 365.0 * grad;
  return 0.1645 * std::sin(2 * b) - 0.1255 * std::cos(b) - 0.025 * std::sin(b);
}

TEST(Sol, DeklinasjonVedSommersolverv) {
  // Day 172, hour 11 (mid-hour 11.5): place the site so that this is exactly solar noon.
  const double n = 172;
  const double lengde = 15.0 * 1 + 15.0 * (0.5 - tidsjevning(n));
  const auto v = sted(60, lengde, 1);
  const auto s = solposisjon(v, 171 * 24 + 11);
  const double delta = 23.45 * std::sin((n + 284) * 360.0 / 365.0 * grad);
  EXPECT_NEAR(delta, 23.45, 0.001);
  EXPECT_NEAR(s.hoyde, 30 + delta, 1e-9);
  EXPECT_NEAR(s.hoyde, 53.4, 0.06);
  EXPECT_NEAR(s.asimut, 180, 1e-6);
}

TEST(Sol, AsimutFolgerDagen) {
  // Oslo, 21 June: the sun rises in the north-east, is south around 13:00 and sets in the north-west.
  const auto v = sted(59.91, 10.75, 1);
  const std::size_t dag = 171 * 24;
  EXPECT_LT(solposisjon(v, dag + 1).hoyde, 0);
  const auto morgen = solposisjon(v, dag + 5), middag = solposisjon(v, dag + 12), kveld = solposisjon(v, dag + 20);
  EXPECT_GT(morgen.hoyde, 0);
  EXPECT_GT(morgen.asimut, 45);
  EXPECT_LT(morgen.asimut, 90);
  EXPECT_NEAR(middag.asimut, 180, 15);
  EXPECT_GT(kveld.asimut, 270);
  EXPECT_LT(kveld.asimut, 330);
  for (std::size_t t = 0; t < timer_per_aar; t += 7) {
    const auto s = solposisjon(v, t);
    EXPECT_GE(s.asimut, 0);
    EXPECT_LT(s.asimut, 360);
    EXPECT_LE(s.hoyde, 90 - 59.91 + 23.45 + 1e-9);
  }
}

TEST(Sol, NattGirNull) {
  const auto v = sted(59.91, 10.75, 1, 80, 0, 80);  // diffuse radiation in every hour
  for (std::size_t t : {0u, 23u, 2u * 24 + 3, 171u * 24 + 0, 355u * 24 + 20}) {
    ASSERT_LE(solposisjon(v, t).hoyde, 0);
    for (double helning : {0.0, 45.0, 90.0, 180.0}) EXPECT_EQ(innstraaling(v, t, helning, 180, 0.2), 0);
  }
}

TEST(Sol, HorisontalFlateOgBortvendtVegg) {
  const std::size_t t = 171 * 24 + 12;
  const double g = 600, b = 500, d = 150;
  const auto v = sted(59.91, 10.75, 1, g, b, d);
  const auto s = solposisjon(v, t);
  ASSERT_GT(s.hoyde, 30);
  const double i0 = 1367 * (1 + 0.033 * std::cos(172 * 360.0 / 365.0 * grad));
  const double a = b / i0, sin_a = std::sin(s.hoyde * grad);

  // Horizontal: no ground reflection, whatever the albedo.
  const double horisontal = d * ((1 - a) + a * sin_a / sin_a) + b * sin_a;
  EXPECT_NEAR(innstraaling(v, t, 0, 123, 0.9), horisontal, 1e-9);

  // A wall facing away from the sun: isotropic diffuse share and ground reflection only.
  const double bort = std::fmod(s.asimut + 180, 360);
  EXPECT_NEAR(innstraaling(v, t, 90, bort, 0.2), d * 0.5 * (1 - a) + 0.2 * g * 0.5, 1e-9);

  // A wall facing the sun gets more than one facing away.
  EXPECT_GT(innstraaling(v, t, 90, s.asimut, 0.2), innstraaling(v, t, 90, bort, 0.2) + 300);

  // Direct normal radiation above I0 saturates the anisotropy index at 1.
  const auto sterk = sted(59.91, 10.75, 1, g, 2000, d);
  EXPECT_NEAR(innstraaling(sterk, t, 90, bort, 0), 0, 1e-9);

  // A surface facing down sees the ground only.
  EXPECT_NEAR(innstraaling(v, t, 180, 0, 0.2), 0.2 * g, 1e-9);
}

TEST(Sol, LavSolBegrensesAvGulv) {
  // Sun just above the horizon: the circumsolar term divides by at least 0.017.
  const auto v = sted(59.91, 10.75, 1, 20, 100, 20);
  std::size_t t = 171 * 24;
  while (solposisjon(v, t).hoyde <= 0) ++t;
  const auto s = solposisjon(v, t);
  const double verdi = innstraaling(v, t, 90, s.asimut, 0);
  EXPECT_TRUE(std::isfinite(verdi));
  EXPECT_LT(verdi, 20 + 100 + 20 * 100.0 / 1300 / 0.017);
}

TEST(Sol, AarserieErTimeForTime) {
  const auto v = Vaerdata::fra_tekst(syntetisk_epw({}));
  const auto aar = innstraaling_aar(v, 35, 200, 0.2);
  ASSERT_EQ(aar.size(), timer_per_aar);
  for (std::size_t t = 0; t < timer_per_aar; t += 97) EXPECT_EQ(aar[t], innstraaling(v, t, 35, 200, 0.2));
  double sum = 0;
  for (double x : aar) {
    EXPECT_GE(x, 0);
    sum += x;
  }
  EXPECT_GT(sum / 1000, 800);
  EXPECT_LT(sum / 1000, 1400);
}

TEST(Sol, VirkeligOslo) {
  const auto data = test::delt_data();
  if (data.empty()) GTEST_SKIP() << "delte data mangler";
  const auto v = Vaerdata::fra_fil(data / "epw" / "TMYNO_Oslo_CERRA_1991-2020.epw");
  auto sum = [&](double helning, double asimut) {
    double s = 0;
    for (double x : innstraaling_aar(v, helning, asimut, 0.2)) s += x;
    return s / 1000;
  };
  const double flat = sum(0, 180), sor = sum(90, 180), nord = sum(90, 0), tak = sum(40, 180);
  double global = 0;
  for (double g : v.globalstraaling) global += g;
  // The horizontal model result stays close to the file's own global radiation.
  EXPECT_NEAR(flat, global / 1000, 0.1 * global / 1000);
  EXPECT_GT(tak, flat);
  EXPECT_GT(sor, 2 * nord);
  EXPECT_GT(sor, 700);
  EXPECT_LT(sor, 1200);
}

}  // namespace
}  // namespace lumo::klima

namespace lumo::klima {
namespace {

// Several planes at once must give, bit for bit, the single-plane value of every hour.
TEST(Innstraaling, FlerePlanSomEttOgEtt) {
  const auto v = Vaerdata::fra_tekst(syntetisk_epw({}));
  const std::vector<Plan> plan = {{0, 0},     {90, 0},   {90, 90},    {90, 180}, {90, 270},
                                  {35, 135},  {180, 0},  {45, 359.5}, {120, 200}};
  for (double albedo : {0.2, 0.0, 0.7}) {
    const auto serier = innstraaling_aar(v, plan, albedo);
    ASSERT_EQ(serier.size(), plan.size());
    for (std::size_t p = 0; p < plan.size(); ++p) {
      std::size_t ulike = 0;
      for (std::size_t t = 0; t < 8760; ++t)
        if (serier[p][t] != innstraaling(v, t, plan[p].helning, plan[p].orientering, albedo)) ++ulike;
      EXPECT_EQ(ulike, 0u) << "helning " << plan[p].helning << ", orientering "
                           << plan[p].orientering << ", albedo " << albedo;
    }
  }
}

// A year with its sun worked out in advance gives the same irradiance to the last bit, on
// any plane, also with an albedo that keeps the dark hours in.
TEST(Sol, ForhaandsberegnetSolGirSammeInnstraaling) {
  SyntetiskSted sted;
  sted.breddegrad = 69.65;
  const Vaerdata uten = Vaerdata::fra_tekst(syntetisk_epw(sted));
  Vaerdata med = uten;
  beregn_soltimer(med);
  ASSERT_TRUE(med.soltimer);
  const Plan plan[] = {{90, 0}, {90, 135}, {35, 180}, {0, 0}, {180, 0}, {62.5, 271}};
  for (const double albedo : {0.2, 0.0, std::nan("")}) {
    const auto a = innstraaling_aar(uten, plan, albedo);
    const auto b = innstraaling_aar(med, plan, albedo);
    for (std::size_t p = 0; p < a.size(); ++p)
      for (std::size_t t = 0; t < a[p].size(); ++t)
        ASSERT_EQ(std::bit_cast<uint64_t>(a[p][t]), std::bit_cast<uint64_t>(b[p][t])) << p << " " << t;
  }
}

}  // namespace
}  // namespace lumo::klima
