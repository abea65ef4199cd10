#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>

#include "hjelp.hpp"

namespace lumo::test {
namespace {

const char* smaahus_160 =
    "Småhus  (arealkorreksjon for 160 m²)\n"
    "\n"
    "  A   ≤   90.0 kWh/(m²·år)\n"
    "  B   ≤  105.0 kWh/(m²·år)\n"
    "  C   ≤  170.6 kWh/(m²·år)\n"
    "  D   ≤  235.6 kWh/(m²·år)\n"
    "  E   ≤  301.2 kWh/(m²·år)\n"
    "  F   ≤  365.0 kWh/(m²·år)\n"
    "  G   >  365.0 kWh/(m²·år)\n";

TEST(SkalaKommando, StandardErSmaahusFor160) {
  const auto k = kjor_lumo({"skala"});
  EXPECT_EQ(k.status, 0);
  EXPECT_EQ(k.ut, smaahus_160);
  EXPECT_EQ(k.feil, "");
}

TEST(SkalaKommando, BoligblokkMedAreal) {
  const auto k = kjor_lumo({"skala", "boligblokk", "--areal", "1200"});
  EXPECT_EQ(k.status, 0);
  EXPECT_EQ(k.ut,
            "Boligblokk / leilighet  (arealkorreksjon for 1200 m²)\n"
            "\n"
            "  A   ≤   80.5 kWh/(m²·år)\n"
            "  B   ≤   95.6 kWh/(m²·år)\n"
            "  C   ≤  140.8 kWh/(m²·år)\n"
            "  D   ≤  185.9 kWh/(m²·år)\n"
            "  E   ≤  231.1 kWh/(m²·år)\n"
            "  F   ≤  271.2 kWh/(m²·år)\n"
            "  G   >  271.2 kWh/(m²·år)\n");
}

TEST(SkalaKommando, UkjentKategoriSkillerStoreOgSmaaBokstaver) {
  const auto k = kjor_lumo({"skala", "Smaahus"});
  EXPECT_EQ(k.status, 1);
  EXPECT_EQ(k.ut, "");
  EXPECT_EQ(k.feil, "Error: ukjent kategori «Smaahus»\n");
}

TEST(SkalaKommando, DatakatalogFoerOgEtterKommandoordet) {
  TempKatalog kat;
  skriv(kat / "skala.toml",
        "[smaahus]\nnavn = \"Eget hus\"\ngrenser = [10.0, 20.0, 30.0, 40.0, 50.0, 60.5]\n");
  const auto foer = kjor_lumo({"--data", kat.sti.string(), "skala"});
  const auto etter = kjor_lumo({"skala", "--data", kat.sti.string()});
  EXPECT_EQ(foer.status, 0);
  EXPECT_EQ(foer.ut, etter.ut);
  EXPECT_EQ(foer.ut.substr(0, foer.ut.find('\n')), "Eget hus  (arealkorreksjon for 160 m²)");
  EXPECT_NE(foer.ut.find("  G   >   60.5 kWh/(m²·år)\n"), std::string::npos);
}

TEST(SkalaKommando, TomDatakatalogErGjeldendeKatalog) {
  TempKatalog kat;
  skriv(kat / "skala.toml", "[smaahus]\nnavn = \"Her\"\ngrenser = [1.0, 2.0, 3.0, 4.0, 5.0, 6.0]\n");
  const auto k = kjor_lumo({"--data", "", "skala"}, kat.sti);
  EXPECT_EQ(k.status, 0) << k.feil;
  EXPECT_EQ(k.ut.substr(0, k.ut.find('\n')), "Her  (arealkorreksjon for 160 m²)");
}

TEST(SkalaKommando, OdelagtSkalafilGirFeilkjedeMedPosisjon) {
  TempKatalog kat;
  skriv(kat / "skala.toml", "[smaahus]\nnavn = \"X\"\ngrenser = [1.0, 2.0\n");
  const auto k = kjor_lumo({"--data", kat.sti.string(), "skala"});
  EXPECT_EQ(k.status, 1);
  EXPECT_EQ(k.feil.rfind("Error: skala.toml\n\nCaused by:\n    linje 3, kolonne ", 0), 0u) << k.feil;
}

TEST(Kommandolinje, BruksfeilGirStatus2OgBrukPaaStderr) {
  struct Tilfelle {
    std::vector<std::string> argumenter;
    const char* i_feilmelding;
  };
  const Tilfelle tilfeller[] = {
      {{}, "beregn"},
      {{"skala", "--areal", "abc"}, "--areal"},
      {{"skala", "--areal", "0x10"}, "--areal"},  // decimal numbers only
      {{"skala", "--areal", " 160"}, "--areal"},
      {{"skala", "--areal", "nan"}, "--areal"},
      {{"skala", "--areal", "inf"}, "--areal"},
      {{"skala", "--areal", "5e-324"}, "utenfor gyldig område 1–10000000 m²"},
      {{"skala", "--areal", "-100"}, "utenfor gyldig område"},
      {{"skala", "--areal", "0"}, "utenfor gyldig område"},
      {{"beregn"}, "FIL"},
      {{"ukjent"}, "ukjent"},
      {{"skala", "--ukjent"}, "--ukjent"},
  };
  for (const auto& t : tilfeller) {
    const auto k = kjor_lumo(t.argumenter);
    EXPECT_EQ(k.status, 2) << t.i_feilmelding;
    EXPECT_EQ(k.ut, "");
    EXPECT_NE(k.feil.find(t.i_feilmelding), std::string::npos) << k.feil;
    EXPECT_NE(k.feil.find("Usage:"), std::string::npos) << k.feil;
  }
}

TEST(Kommandolinje, HjelpOgVersjonTilStdout) {
  const auto versjon = kjor_lumo({"--version"});
  EXPECT_EQ(versjon.status, 0);
  EXPECT_EQ(versjon.ut, "lumo 0.4.2\n");
  const auto hjelp = kjor_lumo({"--help"});
  EXPECT_EQ(hjelp.status, 0);
  for (const char* tekst :
       {"Årlig energiberegning og energirapport for bygninger etter NS 3031:2025", "beregn",
        "import", "tillegg", "klima", "skala", "--data KATALOG",
        "Viser energikarakterskalaen for en bygningskategori"})
    EXPECT_NE(hjelp.ut.find(tekst), std::string::npos) << tekst;
  const auto beregn = kjor_lumo({"beregn", "--help"});
  EXPECT_EQ(beregn.status, 0);
  for (const char* tekst : {"--ingen-pdf", "--enova-xml", "--ingen-timeserie", "--uten-scenarier",
                            "-t,--tillegg FIL", "-u,--ut KATALOG", "Hopper over timeserie.csv (8760 rader)"})
    EXPECT_NE(beregn.ut.find(tekst), std::string::npos) << tekst;
}

TEST(Kommandolinje, ResultatSomIkkeKanSkrivesErEnFeil) {
  const std::string kommando = std::string(LUMO_PROGRAM) + " skala > /dev/full 2> /dev/null";
  const int status = std::system(kommando.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
}  // namespace lumo::test
