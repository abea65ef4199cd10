#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>
#include <set>

#include "felles/feil.hpp"
#include "motor/iso52016.hpp"
#include "motor/modeller.hpp"
#include "motor/tidsplan.hpp"
#include "motor/tilluft.hpp"

namespace lumo::motor {
namespace {

using namespace testmodell;
using modell::Lost;

// An office: 5 days a week, 44 weeks a year, heating 7–17 at 21 °C, else 16 °C.
Lost kontor() {
  Lost l = bolig_med_flater();
  l.driftstider.dager_per_uke = 5;
  l.driftstider.uker_per_aar = 44;
  l.driftstider.oppvarming = {7, 17};
  l.driftstider.ventilasjon = {7, 17};
  l.driftstider.belysning = {7, 17};
  l.settpunkt_natt = 16;
  return l;
}

// Written out independently of the simulation: weeks 27–32, 52 and 8 are off for 44 weeks.
bool kontordag(std::size_t h) {
  static const std::set<std::size_t> fri = {27, 28, 29, 30, 31, 32, 52, 8};
  const std::size_t dag = h / 24, uke = std::min<std::size_t>(h / 168 + 1, 52);
  return dag % 7 < 5 && !fri.count(uke);
}

double settpunkt(std::size_t h) {
  const std::size_t t = h % 24;
  return kontordag(h) && t >= 7 && t < 17 ? 21.0 : 16.0;
}

TEST(Simulering, SettpunktetHoldesUtenGrenser) {
  const Timeserie s = simuler(kontor(), vaer(), {});
  std::size_t varmetimer = 0;
  for (std::size_t h = 0; h < 8760; ++h) {
    ASSERT_GE(s.t_operativ[h], settpunkt(h) - 1e-9) << h;
    if (s.romoppvarming[h] > 0) {
      ++varmetimer;
      ASSERT_NEAR(s.t_operativ[h], settpunkt(h), 1e-9) << h;
    }
    ASSERT_EQ(s.romkjoling[h], 0.0);
  }
  EXPECT_GT(varmetimer, 3000u);
}

TEST(Simulering, VarmegrenseBinder) {
  Lost l = kontor();
  l.maks_varmeeffekt = 1500;
  const Timeserie s = simuler(l, vaer(), {});
  std::size_t bundet = 0;
  for (std::size_t h = 0; h < 8760; ++h) {
    ASSERT_LE(s.romoppvarming[h], 1500.0);
    if (s.romoppvarming[h] == 1500.0) {
      EXPECT_LE(s.t_operativ[h], settpunkt(h) + 1e-9) << h;
      if (s.t_operativ[h] < settpunkt(h) - 0.01) ++bundet;
    } else if (s.romoppvarming[h] > 0) {
      EXPECT_NEAR(s.t_operativ[h], settpunkt(h), 1e-9) << h;
    }
  }
  EXPECT_GT(bundet, 100u);
}

TEST(Simulering, KjolingHolderSettpunktetNaarGrensenIkkeBinder) {
  Lost l = bolig_med_flater();
  l.flater.push_back(vindu(20, 1.0, 180, 0.6));
  l.kjoling = true;
  l.settpunkt_kjoling = 23;

  const Timeserie fri = simuler(l, vaer(), {});
  std::size_t kjoletimer = 0;
  for (std::size_t h = 0; h < 8760; ++h) {
    ASSERT_LE(fri.t_operativ[h], 23 + 1e-9) << h;
    if (fri.romkjoling[h] > 0) ++kjoletimer;
    ASSERT_TRUE(fri.romoppvarming[h] == 0 || fri.romkjoling[h] == 0);
  }
  EXPECT_GT(kjoletimer, 100u);

  l.maks_kjoleeffekt = 400;
  const Timeserie grense = simuler(l, vaer(), {});
  std::size_t over = 0;
  for (std::size_t h = 0; h < 8760; ++h) {
    ASSERT_LE(grense.romkjoling[h], 400.0);
    if (grense.t_operativ[h] > 23 + 1e-9) {
      ++over;
      EXPECT_EQ(grense.romkjoling[h], 400.0) << h;
    }
  }
  EXPECT_GT(over, 0u);
}

TEST(Simulering, UkeplanOgFerieuker) {
  const Lost l = kontor();
  const Timeserie s = simuler(l, vaer(), {});
  for (std::size_t h = 0; h < 8760; ++h) {
    const double a = kontordag(h) ? l.oppvarmet_bra : 0.0;
    const std::size_t t = h % 24;
    ASSERT_EQ(s.belysning[h], l.belysning[t] * a) << h;
    ASSERT_EQ(s.utstyr[h], l.utstyr[t] * a) << h;
    ASSERT_EQ(s.varmtvann[h], l.varmtvann[t] * a) << h;
    ASSERT_EQ(s.pumper[h], l.pumper[t] * a) << h;
  }
  // The last 24 hours (day 364, a weekday) belong to week 52, a holiday week here.
  for (std::size_t h = 8736; h < 8760; ++h) EXPECT_EQ(s.utstyr[h], 0.0);
  // Monday of week 26 works, Saturday does not.
  EXPECT_GT(s.utstyr[25 * 168 + 10], 0.0);
  EXPECT_EQ(s.utstyr[25 * 168 + 5 * 24 + 10], 0.0);
}

// Holiday weeks are taken in a fixed order, at most 16, none from 52 weeks up.
TEST(Simulering, FerieukerEtterUkerPerAar) {
  const std::vector<int> rekkefolge = {28, 29, 30, 31, 27, 32, 52, 8,
                                       14, 40, 26, 33, 1,  25, 34, 9};
  for (int uker : {52, 53, 51, 44, 37, 36, 30, 0}) {
    data::Driftstider drift;
    drift.dager_per_uke = 7;
    drift.uker_per_aar = static_cast<uint8_t>(uker);
    const int fri = uker >= 52 ? 0 : std::min(52 - uker, 16);
    for (int uke = 1; uke <= 52; ++uke) {
      const bool ferie = std::find(rekkefolge.begin(), rekkefolge.begin() + fri, uke) !=
                         rekkefolge.begin() + fri;
      // Hour 2 of the week's first day; week 52 also at the year's very last hour.
      const std::size_t time = static_cast<std::size_t>(uke - 1) * 168 + 2;
      EXPECT_EQ(driftsdag(time, drift), !ferie) << uker << " uker, uke " << uke;
      if (uke == 52) {
        EXPECT_EQ(driftsdag(8759, drift), !ferie) << uker;
      }
    }
  }
  data::Driftstider syv;
  syv.dager_per_uke = 9;  // more than seven days a week: every day
  for (std::size_t dag = 0; dag < 14; ++dag) EXPECT_TRUE(driftsdag(dag * 24, syv)) << dag;
  syv.dager_per_uke = 0;
  EXPECT_FALSE(driftsdag(0, syv));
}

TEST(Simulering, KlokkevinduOverMidnatt) {
  EXPECT_TRUE(i_tidsrom(22, {22, 6}));
  EXPECT_TRUE(i_tidsrom(0, {22, 6}));
  EXPECT_FALSE(i_tidsrom(6, {22, 6}));
  EXPECT_FALSE(i_tidsrom(21, {22, 6}));
  EXPECT_FALSE(i_tidsrom(5, {5, 5}));
  EXPECT_TRUE(i_tidsrom(23, {7, 24}));
}

TEST(Simulering, HorisontPaa90GirIngenSol) {
  Lost l = bolig_med_flater();
  for (auto& f : l.flater)
    if (f.er_vindu) f.horisont = 90;
  const Timeserie skygge = simuler(l, vaer(), {});
  EXPECT_TRUE(std::all_of(skygge.soltilskudd.begin(), skygge.soltilskudd.end(),
                          [](double v) { return v == 0; }));
  const Timeserie aapen = simuler(bolig_med_flater(), vaer(), {});
  EXPECT_GT(*std::max_element(aapen.soltilskudd.begin(), aapen.soltilskudd.end()), 1000.0);
}

TEST(Simulering, FlateMotGrunnenTarIkkeOppSol) {
  Lost l = bolig();
  l.flater = {gulv_mot_grunn(60, 0.15), gulv_mot_grunn(40, 0.3)};
  for (auto& f : l.flater) f.absorptans = 0.9;
  klima::Vaerdata mork = vaer();
  std::fill(mork.globalstraaling.begin(), mork.globalstraaling.end(), 0.0);
  std::fill(mork.direktestraaling.begin(), mork.direktestraaling.end(), 0.0);
  std::fill(mork.diffusstraaling.begin(), mork.diffusstraaling.end(), 0.0);
  const Timeserie sol = simuler(l, vaer(), {});
  const Timeserie uten = simuler(l, mork, {});
  EXPECT_EQ(sol.t_inne, uten.t_inne);
  EXPECT_EQ(sol.romoppvarming, uten.romoppvarming);
}

// A horizontal window under diffuse light only receives exactly the diffuse value while
// the sun is up; hour 4116 is noon of 21 June.
TEST(Simulering, SkjermingFraOver300WattPerKvm) {
  constexpr std::size_t middag = 171 * 24 + 12;
  auto gevinst = [](double diffus, double t_ute, bool automatisk) {
    Lost l = bolig();
    auto v = vindu(2, 1.0, 180, 0.5, 0.4, automatisk);
    v.helning = 0;
    l.flater = {vegg(30, 0.2, 0), v};
    klima::Vaerdata vaer = konstant_vaer(t_ute);
    std::fill(vaer.diffusstraaling.begin(), vaer.diffusstraaling.end(), diffus);
    return simuler(l, vaer, {}).soltilskudd[middag];
  };
  EXPECT_DOUBLE_EQ(gevinst(300, 15, false), 2 * 0.5 * 300);
  EXPECT_DOUBLE_EQ(gevinst(301, 15, false), 2 * 0.5 * 0.4 * 301);
  EXPECT_DOUBLE_EQ(gevinst(301, 10, false), 2 * 0.5 * 301);  // manual: only above 10 °C
  EXPECT_DOUBLE_EQ(gevinst(301, 5, true), 2 * 0.5 * 0.4 * 301);
  EXPECT_DOUBLE_EQ(gevinst(300, 5, true), 2 * 0.5 * 300);
}

TEST(Simulering, UoppvarmedeSoner) {
  Lost l = bolig_med_flater();
  auto mot_sone = vegg(15, 0.3, 0);
  mot_sone.mot = modell::Mot::uoppvarmet;
  mot_sone.sone = 0;
  l.flater.push_back(mot_sone);
  mot_sone.sone = 1;
  l.flater.push_back(mot_sone);
  l.soner.resize(2);
  l.soner[0] = {"bod", 4.5, 12, 3, 1, 0, 0};
  l.soner[1] = {"tom", 0, 0, 0, 1, 0, 0};
  const Timeserie s = simuler(l, vaer(), Tilleggsvarme{{200}, {0.1}, 0});
  ASSERT_EQ(s.soner.size(), 2u);
  EXPECT_EQ(s.soner[1], s.t_ute);  // all coefficients 0: outdoor temperature
  const auto g = vaer().maanedsmiddeltemperatur();
  const double aar = vaer().aarsmiddeltemperatur();
  for (std::size_t h = 1; h < 8760; h += 97) {
    const double t_grunn = aar + 0.5 * (g[static_cast<std::size_t>(klima::maaned_for_time(h))] - aar);
    const double forventet = (4.5 * s.t_inne[h - 1] + 12 * s.t_ute[h] + 3 * t_grunn + 200 +
                              0.1 * s.romoppvarming[h - 1]) /
                             19.5;
    EXPECT_NEAR(s.soner[0][h], forventet, 1e-9) << h;
  }
}

TEST(Simulering, VarmegjenvinningOgTilluftsbatteri) {
  Lost l = bolig();
  l.ventilasjonstype = modell::VentilasjonType::balansert;
  l.gjenvinning = 0.8;
  l.tilluft = 19;
  EXPECT_NEAR(tilluft(l, -10, 21, 40, true).temperatur, 14.8, 1e-12);
  EXPECT_EQ(tilluft(l, -10, 21, 40, true).varme, 0.0);
  l.varmebatteri = true;
  const Tilluft med = tilluft(l, -10, 21, 40, true);
  EXPECT_EQ(med.temperatur, 19.0);
  EXPECT_NEAR(med.varme, (19 - 14.8) * 40, 1e-9);
  // Recovery stops at the set-point; warmer outdoor air passes through the exchanger.
  EXPECT_EQ(tilluft(l, 10, 22, 40, true).temperatur, 19.0);
  EXPECT_NEAR(tilluft(l, 25, 21, 40, true).temperatur, 21.8, 1e-12);
  l.kjolebatteri = true;
  l.tilluft_kjoling = 16;
  const Tilluft kjolt = tilluft(l, 25, 21, 40, true);
  EXPECT_EQ(kjolt.temperatur, 16.0);
  EXPECT_NEAR(kjolt.kjoling, (21.8 - 16) * 40, 1e-9);
  EXPECT_EQ(tilluft(l, 25, 21, 40, false).kjoling, 0.0);  // coil idle outside operating hours

  // In the year the heater makes up what recovery from last hour's air leaves.
  l.flater = bolig_med_flater().flater;
  l.luftmengde = l.luftmengde_natt = 2;
  const Timeserie s = simuler(l, vaer(), {});
  const double h_ve = 2 * l.oppvarmet_bra * (1.0 / 3.0);
  for (std::size_t h = 1; h < 8760; h += 13) {
    const double t_hr = s.t_ute[h] + 0.8 * (s.t_inne[h - 1] - s.t_ute[h]);
    const double t_sup = s.t_ute[h] < t_hr ? std::min(t_hr, std::max(19.0, s.t_ute[h])) : t_hr;
    EXPECT_NEAR(s.ventilasjonsvarme[h], std::max(19 - t_sup, 0.0) * h_ve, 1e-6) << h;
  }
}

TEST(Simulering, LuftingBegrenserOvertemperatur) {
  Lost l = bolig_med_flater();
  l.flater.push_back(vindu(20, 1.0, 180, 0.6));
  l.lufting = true;
  l.settpunkt_lufting = 23;
  l.maks_luftmengde = 8;
  const Timeserie s = simuler(l, vaer(), {});
  std::size_t delvis = 0;
  for (std::size_t h = 0; h < 8760; ++h) {
    ASSERT_LE(s.lufting[h], 8 * 120 * (1 + 1e-12));
    if (s.lufting[h] > 0 && s.lufting[h] < 8 * 120 * (1 - 1e-9)) {
      ++delvis;
      // Twelve halvings leave the free-floating operative temperature near the limit.
      EXPECT_NEAR(s.t_operativ[h], 23, 0.05) << h;
    }
  }
  EXPECT_GT(delvis, 50u);
}

// Twelve halvings of [0, H_max]: a partly open window carries an odd multiple of
// H_max/4096, and never more than H_max.
TEST(Simulering, LuftingHalverTolvGanger) {
  Lost l = bolig_med_flater();
  l.flater.push_back(vindu(20, 1.0, 180, 0.6));
  l.lufting = true;
  l.settpunkt_lufting = 23;
  l.maks_luftmengde = 8;
  const Timeserie s = simuler(l, vaer(), {});
  const double full = 8 * l.oppvarmet_bra;
  std::size_t delvis = 0, helt = 0;
  for (std::size_t h = 0; h < 8760; ++h) {
    if (s.lufting[h] == 0) continue;
    const double del = s.lufting[h] / full * 4096;
    if (std::abs(del - 4096) < 1e-6) {
      ++helt;
      continue;
    }
    ++delvis;
    ASSERT_NEAR(del, std::round(del), 1e-6) << h;
    ASSERT_EQ(std::fmod(std::round(del), 2.0), 1.0) << h << ": " << del;
  }
  EXPECT_GT(delvis, 50u);
  EXPECT_GT(helt, 0u);
}

// Lighting, equipment heat, people, the heat into the heated zone and the fans are the
// internal gains; hot water and pumps are not. Fans run on the hour's air flow.
TEST(Simulering, InternlastOgVifter) {
  Lost l = kontor();
  l.ventilasjonstype = modell::VentilasjonType::balansert;
  l.luftmengde = 6;
  l.luftmengde_natt = 1.5;
  l.gjenvinning = 0.7;
  l.sfp = 1.8;
  for (std::size_t t = 0; t < 24; ++t) l.utstyr_varme[t] = 0.5 + 0.1 * static_cast<double>(t);
  const Timeserie s = simuler(l, vaer(), Tilleggsvarme{{}, {}, 250});
  for (std::size_t h = 0; h < 8760; ++h) {
    const std::size_t t = h % 24;
    const double a = kontordag(h) ? l.oppvarmet_bra : 0.0;
    const double q = kontordag(h) && t >= 7 && t < 17 ? 6.0 : 1.5;
    const double vifte = q * l.oppvarmet_bra / 3600 * 1.8 * 1000;
    ASSERT_DOUBLE_EQ(s.vifter[h], vifte) << h;
    ASSERT_DOUBLE_EQ(s.internlast[h],
                     (l.utstyr_varme[t] + l.personer[t]) * a + l.belysning[t] * a + 250 + vifte)
        << h;
  }
  l.ventilasjonstype = modell::VentilasjonType::naturlig;
  const Timeserie naturlig = simuler(l, vaer(), {});
  EXPECT_TRUE(std::all_of(naturlig.vifter.begin(), naturlig.vifter.end(),
                          [](double v) { return v == 0; }));
}

// One element between the heated air and outdoors, without gains, leaks or ventilation:
// in steady state all heating leaves through the outer coefficient 24.14 W/(m²·K), the
// construction's resistance R = 1/U − R_si − R_se (at least 0.001, U at least 1e-6) and
// the inner convective coefficient 2.5, the radiant node following the inner surface.
TEST(Simulering, StasjonaerVarmestromGjennomEttElement) {
  struct Tilfelle {
    const char* navn;
    modell::LostFlate flate;
    double r;  // expected construction resistance, m²·K/W
  };
  auto opak = [](double u, double helning, modell::Masseplassering plass, double kappa) {
    auto f = vegg(12, u, 180, plass, kappa);
    f.helning = helning;
    return f;
  };
  const double rsi = 1 / 7.63, rse = 1 / 24.14;
  const Tilfelle tilfeller[] = {
      {"vegg", opak(0.2, 90, modell::Masseplassering::fordelt, 60000), 1 / 0.2 - rsi - rse},
      {"tak_midt", opak(0.15, 0, modell::Masseplassering::midt, 40000), 1 / 0.15 - rsi - rse},
      {"tynn_vegg", opak(50, 90, modell::Masseplassering::utvendig, 8000), 0.001},
      {"uten_u", opak(0, 45, modell::Masseplassering::innvendig, 0), 1e6 - rsi - rse},
      {"vindu", vindu(12, 1.2, 180), 1 / 1.2 - rsi - rse},
  };
  for (const Tilfelle& t : tilfeller) {
    Lost l = bolig();
    l.n50 = 0;
    l.luftmengde = l.luftmengde_natt = 0;
    for (auto* p : {&l.belysning, &l.utstyr_varme, &l.personer}) p->fill(0);
    l.flater = {t.flate};
    const double t_ute = -7;
    const Timeserie s = simuler(l, konstant_vaer(t_ute), {});
    // No sky radiation in the weather: the sky is 11 K below the air.
    const double f_sky = (1 + std::cos(t.flate.helning * std::numbers::pi / 180)) / 2;
    const double t_x = (4.14 * ((1 - f_sky) * t_ute + f_sky * (t_ute - 11)) + 20 * t_ute) / 24.14;
    const double forventet = (21 - t_x) * 12 / (1 / 24.14 + t.r + 1 / 2.5 - 1 / 5.0);
    EXPECT_NEAR(s.romoppvarming[8759], forventet, 1e-7 * forventet) << t.navn;
    EXPECT_NEAR(s.t_operativ[8759], 21, 1e-9) << t.navn;
    EXPECT_NEAR(s.t_inne[8759], 21 + forventet / (5 * 12), 1e-9) << t.navn;
  }
}

// The same window with leaks and ventilation: infiltration H_inf = V · e · n50 / D / 3,
// where exhaust ventilation's imbalance gives D = 1 + (15/e) · (q / (V · n50))², and
// H_ve = q · A / 3, both carrying outdoor air (no heat recovery) to the air node.
TEST(Simulering, StasjonaerVarmestromMedInfiltrasjonOgVentilasjon) {
  for (auto type : {modell::VentilasjonType::naturlig, modell::VentilasjonType::avtrekk,
                    modell::VentilasjonType::balansert}) {
    Lost l = bolig();
    l.ventilasjonstype = type;
    l.skjerming = modell::Skjerming::utsatt;
    l.n50 = 2.5;
    l.luftmengde = l.luftmengde_natt = 1.2;
    for (auto* p : {&l.belysning, &l.utstyr_varme, &l.personer}) p->fill(0);
    l.flater = {vindu(12, 1.2, 180)};
    const double t_ute = -7;
    const Timeserie s = simuler(l, konstant_vaer(t_ute), {});

    const double t_x = (4.14 * (0.5 * t_ute + 0.5 * (t_ute - 11)) + 20 * t_ute) / 24.14;
    const double r = 1 / 1.2 - 1 / 7.63 - 1 / 24.14;
    const double q_vindu = (21 - t_x) * 12 / (1 / 24.14 + r + 0.2);
    const double t_luft = 21 + q_vindu / (5 * 12);
    const double x = type == modell::VentilasjonType::avtrekk ? 1.2 * 120 / (288 * 2.5) : 0;
    const double h_inf = 288 * 0.10 * 2.5 / (1 + 15 / 0.10 * x * x) / 3;
    const double h_ve = 1.2 * 120 / 3;
    const double forventet = q_vindu + (h_inf + h_ve) * (t_luft - t_ute);
    EXPECT_NEAR(s.romoppvarming[8759], forventet, 1e-9 * forventet) << static_cast<int>(type);
    EXPECT_NEAR(s.t_inne[8759], t_luft, 1e-9) << static_cast<int>(type);
  }
}

TEST(Simulering, OppvarmingsperiodenFoerForsteTime) {
  // Constant weather and a daily schedule: after the warm-up the first day already
  // repeats the days after it, even with a night set-back from the 21 °C start.
  Lost l = bolig_med_flater();
  l.driftstider.oppvarming = {7, 22};
  l.settpunkt_natt = 17;
  const Timeserie s = simuler(l, konstant_vaer(-5), {});
  EXPECT_NEAR(s.t_inne[0], s.t_inne[24 * 7], 5e-3);
  EXPECT_LT(s.t_operativ[0], 20.0);
}

// The warm-up runs over the first 14 days only: weather after hour 335 cannot change
// the first two recorded weeks of a model without ground contact.
TEST(Simulering, OppvarmingenBrukerBareDeForsteFjortenDognene) {
  Lost l = bolig_med_flater();
  l.flater.erase(l.flater.begin() + 5);  // the floor on the ground
  klima::Vaerdata annet = vaer();
  for (std::size_t h = 336; h < 8760; ++h) {
    annet.temperatur[h] = 30;
    annet.himmelstraaling[h] = 0;
  }
  const Timeserie a = simuler(l, vaer(), {});
  const Timeserie b = simuler(l, annet, {});
  for (std::size_t h = 0; h < 336; ++h) {
    ASSERT_EQ(a.t_inne[h], b.t_inne[h]) << h;
    ASSERT_EQ(a.romoppvarming[h], b.romoppvarming[h]) << h;
  }
  EXPECT_NE(a.t_inne[400], b.t_inne[400]);
}

TEST(Simulering, ForKortVaeraarAvvises) {
  klima::Vaerdata kort = konstant_vaer(0);
  kort.temperatur.resize(8000);
  try {
    simuler(bolig_med_flater(), kort, {});
    FAIL();
  } catch (const felles::Feil& f) {
    EXPECT_EQ(f.kjede.front(), "værdataene har 8000 timer, forventet 8760");
  }
}

}  // namespace
}  // namespace lumo::motor
