// The fast solution path must give the same year as the dense reference solver.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "felles/feil.hpp"
#include "motor/iso52016.hpp"
#include "motor/modeller.hpp"

namespace lumo::motor {
namespace {

using namespace testmodell;
using modell::Lost;
using modell::Masseplassering;
using modell::Mot;

// One parameterised case: a name that becomes the test suffix, a factory called anew for each run,
// extra heat passed to simuler, and the message both paths must fail with.
struct Tilfelle {
  std::string navn;
  std::function<Lost()> modell;
  Tilleggsvarme tillegg;
  std::string feil;  // expected error of both paths, empty when the year must run
};

// Turns a model into an office week: 5 days over 44 weeks, heating 7–17, ventilation 6–18 and a 16
// °C night setpoint, so the runs contain set-back hours that the round-the-clock dwelling lacks.
Lost kontor(Lost l) {
  l.driftstider.dager_per_uke = 5;
  l.driftstider.uker_per_aar = 44;
  l.driftstider.oppvarming = {7, 17};
  l.driftstider.ventilasjon = {6, 18};
  l.settpunkt_natt = 16;
  return l;
}

// Found by argument-dependent lookup, this makes gtest print only the case name instead of the raw
// bytes of the struct and its std::function.
void PrintTo(const Tilfelle& t, std::ostream* os) { *os << t.navn; }

Tilfelle tilfelle(std::string navn, std::function<Lost()> modell, Tilleggsvarme tillegg = {},
                  std::string feil = "") {
  return {std::move(navn), std::move(modell), std::move(tillegg), std::move(feil)};
}

// Each case varies one feature of the model; the last two must fail identically on both paths
// rather than run.
std::vector<Tilfelle> tilfeller() {
  std::vector<Tilfelle> t;
  t.push_back(tilfelle("kun_vinduer", [] {
                 Lost l = bolig();
                 l.flater = {vindu(6, 0.8, 180), vindu(4, 1.2, 90, 0.45, 0.3, false),
                             vindu(3, 2.8, 0, 0.6, 0.6, true)};
                 return l;
               }));
  t.push_back(tilfelle("kun_tette_flater", [] {
                 Lost l = bolig_med_flater();
                 l.flater.resize(6);
                 return l;
               }));
  t.push_back(tilfelle("alle_masseplasseringer", [] {
                 Lost l = bolig();
                 l.flater = {vegg(20, 0.2, 0, Masseplassering::innvendig),
                             vegg(20, 0.3, 90, Masseplassering::utvendig),
                             vegg(20, 0.4, 180, Masseplassering::begge),
                             vegg(20, 0.5, 270, Masseplassering::fordelt),
                             vegg(20, 0.6, 45, Masseplassering::midt, 200000),
                             vindu(5, 1.0, 180)};
                 return l;
               }));
  t.push_back(tilfelle("uoppvarmede_soner",
               [] {
                 Lost l = bolig_med_flater();
                 auto mot_sone = [](double areal, std::optional<std::size_t> sone, double b) {
                   auto f = vegg(areal, 0.3, 0);
                   f.mot = Mot::uoppvarmet;
                   f.sone = sone;
                   f.b_faktor = b;
                   return f;
                 };
                 l.flater.push_back(mot_sone(15, 0, 0.5));
                 l.flater.push_back(mot_sone(10, 1, 0.5));
                 l.flater.push_back(mot_sone(8, std::nullopt, 0.6));
                 // Zone index 7 lies outside the two-entry zone list set up below, so both paths
                 // meet the same out-of-range reference.
                 l.flater.push_back(mot_sone(5, 7, 0.4));  // index outside the zone list
                 l.soner.resize(2);
                 l.soner[0] = {"bod", 4.5, 12, 3, 1, 0, 0};
                 l.soner[1] = {"tom", 0, 0, 0, 1, 0, 0};
                 return l;
               },
               Tilleggsvarme{{150}, {0.05, 0.2}, 80}));
  t.push_back(tilfelle("balansert_med_batterier", [] {
                 Lost l = kontor(bolig_med_flater());
                 l.ventilasjonstype = modell::VentilasjonType::balansert;
                 l.luftmengde = 6;
                 l.luftmengde_natt = 1;
                 l.gjenvinning = 0.8;
                 l.sfp = 1.5;
                 l.varmebatteri = true;
                 l.kjolebatteri = true;
                 l.tilluft = 19;
                 l.tilluft_kjoling = 16;
                 return l;
               }));
  t.push_back(tilfelle("avtrekk_uten_batteri", [] {
                 Lost l = kontor(bolig_med_flater());
                 l.ventilasjonstype = modell::VentilasjonType::avtrekk;
                 l.luftmengde = 4;
                 l.luftmengde_natt = 0.5;
                 l.sfp = 0.6;
                 return l;
               }));
  t.push_back(tilfelle("kjoling_med_grense", [] {
                 Lost l = bolig_med_flater();
                 l.flater.push_back(vindu(20, 1.0, 180, 0.6));
                 l.kjoling = true;
                 l.settpunkt_kjoling = 23;
                 l.maks_kjoleeffekt = 600;
                 return l;
               }));
  t.push_back(tilfelle("lufting", [] {
                 Lost l = bolig_med_flater();
                 l.flater.push_back(vindu(20, 1.0, 180, 0.6));
                 l.flater.push_back(vindu(10, 1.0, 270, 0.6));
                 l.lufting = true;
                 l.settpunkt_lufting = 23;
                 l.maks_luftmengde = 8;
                 return l;
               }));
  t.push_back(tilfelle("varmegrense", [] {
                 Lost l = kontor(bolig_med_flater());
                 l.maks_varmeeffekt = 1500;
                 return l;
               }));
  t.push_back(tilfelle("smaa_og_tette_flater", [] {
                 Lost l = bolig_med_flater();
                 l.flater.push_back(vindu(0.4, 0, 90));        // U 0: K = 4e-7 W/K
                 l.flater.push_back(vegg(2e-8, 0.2, 180));     // a sliver
                 l.flater.push_back(vindu(5e-9, 1.1, 270));
                 return l;
               }));
  t.push_back(tilfelle("ingen_flater", [] { return bolig(); }, {},
                       "singulær matrise i timesberegningen (rad 1)"));
  t.push_back(tilfelle("flate_uten_areal", [] {
                 Lost l = bolig_med_flater();
                 // Inserted at index 2 with zero area. Nodes 0 and 1 are air and radiant, walls 0
                 // and 1 take five nodes each (2–6 and 7–11), so this window starts at node 12,
                 // whose row is empty because every conductance scales with area.
                 l.flater.insert(l.flater.begin() + 2, vindu(0, 1.0, 0));
                 return l;
               }, {},
               // The window's outer row (global node 12) is empty.
               "singulær matrise i timesberegningen (rad 12)"));
  return t;
}

class RaskMotReferanse : public ::testing::TestWithParam<Tilfelle> {};

// Returns the first entry of a felles::Feil chain, or an empty string when f returns normally;
// other exception types propagate and fail the test.
std::string feil_fra(const std::function<void()>& f) {
  try {
    f();
  } catch (const felles::Feil& e) {
    return e.kjede.front();
  }
  return "";
}

void sammenlign(const char* navn, const std::vector<double>& rask,
                const std::vector<double>& ref, double toleranse) {
  // An ASSERT inside a void helper returns only from this helper, so the test goes on to compare
  // the remaining series.
  ASSERT_EQ(rask.size(), 8760u) << navn;
  ASSERT_EQ(ref.size(), 8760u) << navn;
  double storst = 0;
  std::size_t time = 0;
  // Keeps the largest absolute deviation and its hour, which are printed when the check fails; a
  // tolerance of 0 demands bit-equal series.
  for (std::size_t h = 0; h < rask.size(); ++h) {
    const double avvik = std::abs(rask[h] - ref[h]);
    if (!(avvik <= storst)) {
      storst = avvik;
      time = h;
    }
  }
  EXPECT_LE(storst, toleranse) << navn << " time " << time << ": " << rask[time] << " mot "
                               << ref[time];
}

TEST_P(RaskMotReferanse, SammeAar) {
  const Tilfelle& t = GetParam();
  const Lost lost = t.modell();
  // An error case requires both paths to throw the same message; there is then no year to compare.
  if (!t.feil.empty()) {
    EXPECT_EQ(feil_fra([&] { simuler(lost, vaer(), t.tillegg, Losemetode::rask); }), t.feil);
    EXPECT_EQ(feil_fra([&] { simuler(lost, vaer(), t.tillegg, Losemetode::referanse); }),
              t.feil);
    return;
  }
  const Timeserie rask = simuler(lost, vaer(), t.tillegg, Losemetode::rask);
  const Timeserie ref = simuler(lost, vaer(), t.tillegg, Losemetode::referanse);
  // Solver-dependent outputs get a tolerance of 1e-9 K or 1e-6 W; series that come straight from
  // weather, schedules and gains must match exactly.
  constexpr double kelvin = 1e-9, watt = 1e-6;
  sammenlign("t_ute", rask.t_ute, ref.t_ute, 0);
  sammenlign("t_inne", rask.t_inne, ref.t_inne, kelvin);
  sammenlign("t_operativ", rask.t_operativ, ref.t_operativ, kelvin);
  sammenlign("romoppvarming", rask.romoppvarming, ref.romoppvarming, watt);
  sammenlign("ventilasjonsvarme", rask.ventilasjonsvarme, ref.ventilasjonsvarme, watt);
  sammenlign("romkjoling", rask.romkjoling, ref.romkjoling, watt);
  sammenlign("ventilasjonskjoling", rask.ventilasjonskjoling, ref.ventilasjonskjoling, watt);
  sammenlign("varmtvann", rask.varmtvann, ref.varmtvann, 0);
  sammenlign("vifter", rask.vifter, ref.vifter, 0);
  sammenlign("pumper", rask.pumper, ref.pumper, 0);
  sammenlign("belysning", rask.belysning, ref.belysning, 0);
  sammenlign("utstyr", rask.utstyr, ref.utstyr, 0);
  sammenlign("soltilskudd", rask.soltilskudd, ref.soltilskudd, 0);
  sammenlign("internlast", rask.internlast, ref.internlast, 0);
  sammenlign("sol_horisontal", rask.sol_horisontal, ref.sol_horisontal, 0);
  sammenlign("lufting", rask.lufting, ref.lufting, watt);
  // One temperature series per zone in the model, compared at the temperature tolerance.
  ASSERT_EQ(rask.soner.size(), lost.soner.size());
  ASSERT_EQ(ref.soner.size(), lost.soner.size());
  for (std::size_t i = 0; i < rask.soner.size(); ++i)
    sammenlign("soner", rask.soner[i], ref.soner[i], kelvin);
}

// The name generator turns each navn into the test name, and gtest accepts only letters, digits
// and underscores there, hence the underscores in the case names.
INSTANTIATE_TEST_SUITE_P(Modeller, RaskMotReferanse, ::testing::ValuesIn(tilfeller()),
                         [](const auto& info) { return info.param.navn; });

}  // namespace
}  // namespace lumo::motor
