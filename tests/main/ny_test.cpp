// lumo ny: a starting description that reads back, passes the model check and lands
// in the range of its period.
#include "main/ny.hpp"

#include <gtest/gtest.h>

#include "data/datakilde.hpp"
#include "hjelp.hpp"
#include "klima/tmy_hjelp.hpp"
#include "kjor/kjor.hpp"
#include "klima/epw.hpp"
#include "klima/syntetisk.hpp"
#include "modell/kontroll/kontroll.hpp"
#include "modell/lost/lost.hpp"
#include "modell/nokler_ut.hpp"
#include "motor/varmetap.hpp"

namespace lumo::main {
namespace {

Ny valg(std::string kategori, int aar, double bra, unsigned etasjer) {
  Ny v;
  v.kategori = std::move(kategori);
  v.byggeaar = aar;
  v.bra = bra;
  v.etasjer = etasjer;
  v.kommune = "Bergen";
  v.ut = "hus.toml";
  return v;
}

// Envelope heat-loss numbers (transmission and infiltration, W/(m²K) per m² heated BRA)
// typical of each period, wide enough for a detached house, a block of flats and a
// two-storey school or office. Ventilation is left out: it follows the category's
// normative air flow, not the period.
struct Periodeforventning {
  int aar;
  double min, maks;
};
constexpr Periodeforventning perioder[] = {
    {1940, 1.6, 3.3},  {1965, 1.1, 2.3}, {1975, 0.9, 1.9},  {1990, 0.55, 1.3},
    {2005, 0.35, 0.9}, {2014, 0.3, 0.8}, {2022, 0.25, 0.6},
};

constexpr const char* innebygde[] = {"smaahus",   "boligblokk",  "barnehage", "kontorbygg",
                                     "skolebygg", "idrettsbygg", "kulturbygg"};

double areal_for(std::string_view kategori) {
  if (kategori == "smaahus") return 140;
  if (kategori == "boligblokk") return 1800;
  return 1200;
}
unsigned etasjer_for(std::string_view kategori) {
  if (kategori == "smaahus") return 2;
  if (kategori == "boligblokk") return 4;
  return 2;
}

TEST(Ny, HverKategoriOgPeriodeLeserTilbakeUtenKontrollfunnOgMedPeriodensVarmetap) {
  const data::Datakilde dk{};
  for (const char* kategori : innebygde) {
    double forrige = 1e9;
    for (const auto& p : perioder) {
      SCOPED_TRACE(std::string(kategori) + " " + std::to_string(p.aar));
      const auto s = lag_startbeskrivelse(
          dk, valg(kategori, p.aar, areal_for(kategori), etasjer_for(kategori)));
      EXPECT_EQ(s.tekst.rfind(std::string(modell::nokler::skjemalinje) + "\n", 0), 0u);
      EXPECT_EQ(modell::bygning_fra_tekst(s.tekst), s.bygning);
      for (const auto& m : modell::kontroller(s.bygning))
        ADD_FAILURE() << m.felt << ": " << m.melding;
      EXPECT_TRUE(s.merknader.empty());

      const auto lost = modell::lost::Lost::fra(s.bygning, dk);
      const auto budsjett = motor::Varmetapsbudsjett::beregn(lost);
      EXPECT_GE(budsjett.klimaskjerm, p.min);
      EXPECT_LE(budsjett.klimaskjerm, p.maks);
      EXPECT_LT(budsjett.transmisjon, forrige);  // newer rules, lower loss
      forrige = budsjett.transmisjon;
    }
  }
}

TEST(Ny, KarakterenPasserForPerioden) {
  const data::Datakilde dk{};
  klima::SyntetiskSted oslo;
  oslo.sted = "Oslo (syntetisk)";
  const auto vaer = klima::Vaerdata::fra_tekst(klima::syntetisk_epw(oslo));
  struct Tilfelle {
    int aar;
    std::string_view karakterer;  // grades a plain house of the period may get
  };
  double forrige = 1e9;
  for (const Tilfelle& t : {Tilfelle{1950, "EFG"}, Tilfelle{1975, "DEFG"}, Tilfelle{1992, "CDE"},
                            Tilfelle{2005, "BCD"}, Tilfelle{2014, "BCD"}, Tilfelle{2022, "ABC"}}) {
    const auto s = lag_startbeskrivelse(dk, valg("smaahus", t.aar, 140, 2));
    auto lost = modell::lost::Lost::fra(s.bygning, dk);
    const auto r = kjor::kjor_med_klima(s.bygning, dk, lost, vaer, "Oslo", true);
    EXPECT_NE(t.karakterer.find(r.energikarakter.bokstav), std::string_view::npos)
        << t.aar << ": " << r.energikarakter.bokstav << ", " << r.energikarakter.spesifikk_vektet
        << " kWh/(m²·år)";
    EXPECT_LT(r.energikarakter.spesifikk_vektet, forrige);
    forrige = r.energikarakter.spesifikk_vektet;
  }
}

TEST(Ny, FotavtrykkRetningVarmeOgVentilasjonFolgerSvarene) {
  const data::Datakilde dk{};
  Ny v = valg("smaahus", 2015, 120, 1);
  v.lengde = 15;
  v.orientering = 90;
  v.varme = "luft_vann_vp";
  v.ventilasjon = "naturlig";
  const auto s = lag_startbeskrivelse(dk, v);
  const auto& b = s.bygning;
  ASSERT_EQ(b.flate.size(), 6u);
  EXPECT_EQ(b.flate[0].navn, "Yttervegg øst");
  EXPECT_EQ(b.flate[0].orientering, 90);
  EXPECT_EQ(b.flate[4].areal, 120);  // roof: 15 m × 8 m
  EXPECT_EQ(b.flate[5].omkrets, 46);
  EXPECT_EQ(b.ventilasjon.type, modell::VentilasjonType::naturlig);
  EXPECT_EQ(b.oppvarming.kilde.at(0).type, modell::VarmekildeType::luft_vann_vp);
  EXPECT_EQ(b.distribusjon.type, modell::DistribusjonType::radiator);
  EXPECT_EQ(b.flate[0].u_verdi, 0.18);  // TEK10
  EXPECT_EQ(b.infiltrasjon.n50, 2.5);

  // A footprint that does not fit the area is written, with a note.
  v.bredde = 20;
  EXPECT_EQ(lag_startbeskrivelse(dk, v).merknader.size(), 1u);
}

TEST(Ny, KategoriUtenInnebygdeNormerteDataSkrivesMedMerknad) {
  const auto s = lag_startbeskrivelse(data::Datakilde{}, valg("sykehus", 1985, 5000, 4));
  EXPECT_EQ(modell::bygning_fra_tekst(s.tekst), s.bygning);
  EXPECT_EQ(s.bygning.ventilasjon.type, modell::VentilasjonType::balansert);
  ASSERT_EQ(s.merknader.size(), 1u);
  EXPECT_NE(s.merknader[0].find("normerte/sykehus.toml"), std::string::npos);
}

TEST(Ny, KommandoenSkriverBeskrivelseOgSkjemaOgSkriverIkkeOverUtenOverskriv) {
  test::TempKatalog tmp;
  const std::vector<std::string> args = {"ny",
                                         "--kategori",
                                         "smaahus",
                                         "--byggeaar",
                                         "1975",
                                         "--bra",
                                         "140",
                                         "--etasjer",
                                         "2",
                                         "--kommune",
                                         "Bergen",
                                         "-u",
                                         (tmp / "hus.toml").string()};
  auto k = test::kjor_lumo(args);
  ASSERT_EQ(k.status, 0) << k.feil;
  EXPECT_NE(k.ut.find("Skrev " + (tmp / "hus.toml").string()), std::string::npos);
  const std::string tekst = test::les(tmp / "hus.toml");
  EXPECT_EQ(test::les(tmp / "lumo.schema.json"), modell::nokler::json_skjema());
  EXPECT_EQ(modell::les_bygning(tmp / "hus.toml").bygning.navn, "hus");

  // Edited by hand, then asked again: refused, the file untouched.
  test::skriv(tmp / "hus.toml", tekst + "# rettet\n");
  k = test::kjor_lumo(args);
  EXPECT_EQ(k.status, 1);
  EXPECT_NE(k.feil.find("finnes fra før"), std::string::npos) << k.feil;
  EXPECT_NE(k.feil.find("--overskriv"), std::string::npos);
  EXPECT_EQ(test::les(tmp / "hus.toml"), tekst + "# rettet\n");

  auto med = args;
  med.push_back("--overskriv");
  k = test::kjor_lumo(med);
  EXPECT_EQ(k.status, 0) << k.feil;
  EXPECT_EQ(test::les(tmp / "hus.toml"), tekst);

  // Bad answers are usage errors.
  for (const auto& [flagg, verdi] : std::vector<std::pair<std::string, std::string>>{
           {"--kategori", "Smaahus"}, {"--byggeaar", "999"}, {"--bra", "0"}, {"--varme", "atom"}}) {
    auto feil = args;
    feil.push_back("--overskriv");
    bool byttet = false;
    for (std::size_t i = 0; i + 1 < feil.size(); ++i)
      if (feil[i] == flagg) {
        feil[i + 1] = verdi;
        byttet = true;
      }
    if (!byttet) feil.insert(feil.end(), {flagg, verdi});
    EXPECT_EQ(test::kjor_lumo(feil).status, 2) << flagg;
  }
}

TEST(Ny, KommuneSomKlimaarkivetManglerAvvisesNaarArkivetErHer) {
  test::TempKatalog tmp;
  const std::map<std::string, std::string> miljo = {
      {"LUMO_CACHE", test::test_arkiv().katalog.string()}};
  const auto kjor = [&](const std::string& kommune, const std::string& fil) {
    return test::kjor_lumo({"ny", "--kategori", "smaahus", "--byggeaar", "1990", "--bra", "120",
                            "--kommune", kommune, "-u", (tmp / fil).string()},
                           {}, miljo);
  };
  auto k = kjor("bergen", "a.toml");  // names compare as place names do
  EXPECT_EQ(k.status, 0) << k.feil;
  k = kjor("Atlantis", "b.toml");
  EXPECT_EQ(k.status, 1);
  EXPECT_NE(k.feil.find("kommunen «Atlantis» finnes ikke i klimaarkivet"), std::string::npos)
      << k.feil;
  EXPECT_FALSE(std::filesystem::exists(tmp / "b.toml"));
  // Without the archive in the cache the name is taken as given.
  EXPECT_EQ(test::kjor_lumo({"ny", "--kategori", "smaahus", "--byggeaar", "1990", "--bra", "120",
                             "--kommune", "Atlantis", "-u", (tmp / "c.toml").string()},
                            {}, {{"LUMO_CACHE", (tmp / "tom").string()}})
                .status,
            0);
}

TEST(Skjema, KommandoenSkriverSkjemaetTilFilEllerStandardUt) {
  test::TempKatalog tmp;
  auto k = test::kjor_lumo({"skjema", "-u", (tmp / "s.json").string()});
  ASSERT_EQ(k.status, 0) << k.feil;
  EXPECT_EQ(test::les(tmp / "s.json"), modell::nokler::json_skjema());
  k = test::kjor_lumo({"skjema", "-u", "-"});
  EXPECT_EQ(k.ut, modell::nokler::json_skjema());
}

}  // namespace
}  // namespace lumo::main
