#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "hjelp.hpp"
#include "kjor/kjor.hpp"
#include "klima/syntetisk.hpp"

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

// The weather year comes from the EPW file whenever one is named; the place is the
// municipality when given, else the file's own place, and Oslo in any spelling is the
// reference climate.
TEST(HentKlima, EpwKommuneOgReferanse) {
  test::TempKatalog tmp;
  klima::SyntetiskSted bergen;
  bergen.sted = "Bergen";
  test::skriv(tmp / "bergen.epw", klima::syntetisk_epw(bergen));
  klima::SyntetiskSted oslo;
  oslo.sted = "Oslo (syntetisk)";
  test::skriv(tmp / "oslo.epw", klima::syntetisk_epw(oslo));

  struct Tilfelle {
    const char* epw;
    std::optional<std::string> kommune;
    bool med_posisjon;
    const char* sted;
    bool referanse;
  };
  const Tilfelle tilfeller[] = {
      {"bergen.epw", std::nullopt, false, "Bergen", false},
      {"bergen.epw", "OSLO", false, "OSLO", true},
      {"bergen.epw", "Tromsø", false, "Tromsø", false},
      {"oslo.epw", std::nullopt, false, "Oslo (syntetisk)", true},
      // A position beside a weather file picks nothing from the archive.
      {"bergen.epw", std::nullopt, true, "Bergen", false},
  };
  for (const auto& t : tilfeller) {
    modell::Bygning b;
    b.klima.epw = (tmp / t.epw).string();
    b.klima.kommune = t.kommune;
    if (t.med_posisjon) b.klima.posisjon = std::array<double, 2>{69.65, 18.96};
    const Klimavalg valg = hent_klima(b);
    EXPECT_EQ(valg.klimasted, t.sted);
    EXPECT_EQ(valg.er_referanse, t.referanse) << t.sted;
    EXPECT_EQ(valg.vaerdata->temperatur.size(), 8760u);
  }
}

// Month sums over the fixed hour blocks of a 365-day year, in kWh; the paired series are
// added hour by hour.
TEST(Maanedsverdier, TimeblokkerOgParvisSum) {
  motor::Timeserie ts;
  for (auto* s : {&ts.romoppvarming, &ts.ventilasjonsvarme, &ts.varmtvann, &ts.vifter, &ts.pumper,
                  &ts.belysning, &ts.utstyr, &ts.romkjoling, &ts.ventilasjonskjoling})
    s->assign(8760, 0.0);
  ts.romoppvarming[743] = 1000;   // last hour of January
  ts.romoppvarming[744] = 2000;   // first hour of February
  ts.romoppvarming[8015] = 4000;  // last hour of November
  ts.romoppvarming[8016] = 8000;  // first hour of December
  ts.vifter[5831] = 300;          // August
  ts.pumper[5831] = 200;
  ts.romkjoling[5832] = 1500;  // September
  ts.ventilasjonskjoling[5832] = 500;
  ts.varmtvann.assign(8760, 1000);  // 1 kWh every hour: the month's hours
  klima::Vaerdata vaer;
  vaer.temperatur.resize(8760);
  for (std::size_t i = 0; i < 8760; ++i) vaer.temperatur[i] = static_cast<double>(maaned_av_time(i));

  const Maanedsverdier m = maanedsverdier(ts, vaer);
  EXPECT_EQ(m.maaned[0], "jan");
  EXPECT_EQ(m.maaned[11], "des");
  EXPECT_EQ(m.romoppvarming[0], 1.0);
  EXPECT_EQ(m.romoppvarming[1], 2.0);
  EXPECT_EQ(m.romoppvarming[10], 4.0);
  EXPECT_EQ(m.romoppvarming[11], 8.0);
  EXPECT_EQ(m.vifter_pumper[7], 0.5);
  EXPECT_EQ(m.kjoling[8], 2.0);
  EXPECT_EQ(m.kjoling[7], 0.0);
  const double timer[] = {744, 672, 744, 720, 744, 720, 744, 744, 720, 744, 720, 744};
  for (std::size_t i = 0; i < 12; ++i) {
    EXPECT_EQ(m.varmtvann[i], timer[i]) << i;
    EXPECT_EQ(m.utetemperatur[i], static_cast<double>(i)) << i;
  }
}

Resultat sammendragsresultat() {
  Resultat r;
  r.lost.navn = "Villa Nord";
  r.lost.byggeaar = 1987;
  r.lost.oppvarmet_bra = 152.5;  // a tie: 152
  r.klimasted = "Bergen";
  r.energikarakter.kategorinavn = "Småhus";
  r.varmetapsbudsjett.totalt = 0.625;             // a tie: 0.62
  r.energibudsjett.netto_totalt = 152.5 * 131.25;  // 131.25 per m²: 131.2
  r.levert.levert_totalt = 152.5 * 112.75;         // 112.75 per m²: 112.8
  r.levert.spesifikk_vektet = 107.36;
  r.energikarakter.bokstav.assign(1, 'C');  // (a plain assignment trips a GCC 12 false warning)
  r.energikarakter.til_neste = 1.5;  // a tie: 2
  return r;
}

TEST(Sammendrag, KonsollutskriftTegnForTegn) {
  const Resultat r = sammendragsresultat();
  Scenarioresultater scenarioer;
  scenarioer.emplace_back("Etterisolering av loft", sammendragsresultat());
  scenarioer.back().second.levert.spesifikk_vektet = 103.45;
  scenarioer.back().second.energikarakter.bokstav = "B";
  scenarioer.emplace_back("Solceller på taket", sammendragsresultat());
  scenarioer.back().second.levert.spesifikk_vektet = 85.5;
  scenarioer.back().second.energikarakter.bokstav = "A";

  std::ostringstream ut;
  skriv_sammendrag(ut, r, scenarioer);
  EXPECT_EQ(ut.str(),
            "\n"
            "  Villa Nord  (Småhus, 152 m², byggeår 1987)\n"
            "  Klimadata: Bergen\n"
            "\n"
            "  Varmetapstall                0.62 W/(m²K)\n"
            "  Netto energibehov           131.2 kWh/(m²·år)\n"
            "  Levert energi               112.8 kWh/(m²·år)\n"
            "  Vektet levert energi        107.4 kWh/(m²·år)\n"
            "  Energikarakter                  C\n"
            "    (2 kWh/(m²·år) fra neste karakter)\n"
            "\n"
            "  Tiltak:\n"
            "    Etterisolering av loft              103.5 kWh/(m²·år)   B\n"
            "    Solceller på taket                   85.5 kWh/(m²·år)   A\n"
            "\n");

  // Grade A has no better neighbour, and without scenarios there is no measures block.
  Resultat a = sammendragsresultat();
  a.energikarakter.bokstav = "A";
  a.energikarakter.til_neste.reset();
  std::ostringstream ut_a;
  skriv_sammendrag(ut_a, a, {});
  EXPECT_EQ(ut_a.str().substr(ut_a.str().find("  Energikarakter")),
            "  Energikarakter                  A\n"
            "\n");
}

}  // namespace
}  // namespace lumo::kjor
