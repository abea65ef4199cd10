#include <gtest/gtest.h>

#include "felles/feil.hpp"
#include "hjelp.hpp"
#include "kjor/generert.hpp"
#include "kjor/skriv_bygning.hpp"
#include "modell/bygning.hpp"

namespace lumo::kjor {
namespace {

modell::Bygning hus() {
  modell::Bygning b;
  b.bygning.navn = "Hus\nmed linjeskift";
  b.bygning.byggeaar = 2020;
  b.bygning.oppvarmet_bra = 100;
  modell::Flate f;
  f.navn = "Vegg";
  f.areal = 10;
  b.flate.push_back(f);
  return b;
}

TEST(SkrivBygning, HodeMerknaderOgBeskrivelse) {
  const auto b = hus();
  const std::string uten = skriv_bygning(b, {}, "modell.gbxml", std::nullopt);
  EXPECT_EQ(uten.rfind("# Generert av lumo fra «modell.gbxml».\n# Merknader fra importen:\n# Sjekksum: ", 0), 0u)
      << uten;
  EXPECT_NE(uten.find("\n\n[bygning]\n"), std::string::npos);
  EXPECT_EQ(modell::bygning_fra_tekst(uten), b);

  // A note with a line break stays one comment line, so the file still reads back.
  const std::string med = skriv_bygning(b, {"første", "Flaten «a\nb» mangler U-verdi"}, "m.csv",
                                        std::filesystem::path("p.toml"));
  EXPECT_EQ(med.rfind("# Generert av lumo fra «m.csv» og tilleggsfilen «p.toml».\n"
                      "# Rett i modellen eller i tilleggsfilen; denne filen skrives på nytt ved hver import.\n"
                      "# Merknader fra importen:\n"
                      "# første\n"
                      "# Flaten «a b» mangler U-verdi\n# Sjekksum: ",
                      0),
            0u)
      << med;
  EXPECT_EQ(modell::bygning_fra_tekst(med), b);
}

// The checksum tells lumo's own untouched file from an edited one and from anyone else's.
TEST(SkrivBygning, SjekksumSkillerEgneFraEndrede) {
  test::TempKatalog tmp;
  const std::string egen = skriv_bygning(hus(), {"en merknad"}, "m.csv", std::nullopt);
  const auto sti = tmp / "b.toml";
  EXPECT_EQ(undersok(sti, generert_merke), Utfil::finnes_ikke);
  const auto linje = egen.find("# Sjekksum: ");
  const struct {
    std::string tekst;
    Utfil ventet;
  } tilfeller[] = {
      {egen, Utfil::uendret},
      {egen + "# en kommentar til slutt\n", Utfil::endret},
      {std::string(egen).replace(egen.find("areal = 10.0"), 12, "areal = 12.0"), Utfil::endret},
      {std::string(egen).erase(linje, egen.find('\n', linje) + 1 - linje), Utfil::endret},  // no checksum
      {"# Merknader fra importen:\n" + egen, Utfil::fremmed},
      {"[bygning]\nnavn = \"Hus\"\n", Utfil::fremmed},
      {"", Utfil::fremmed},
  };
  for (const auto& t : tilfeller) {
    test::skriv(sti, t.tekst);
    EXPECT_EQ(undersok(sti, generert_merke), t.ventet) << t.tekst;
  }
  // A note line that looks like a checksum does not take the real one's place.
  const std::string lurt = skriv_bygning(hus(), {"Sjekksum: 0000000000000000"}, "m.csv", std::nullopt);
  test::skriv(sti, lurt);
  EXPECT_EQ(undersok(sti, generert_merke), Utfil::uendret);
  std::filesystem::create_directory(tmp / "katalog");
  EXPECT_EQ(undersok(tmp / "katalog", generert_merke), Utfil::fremmed);
}

TEST(SkrivBygning, UgyldigTekstGirKontekst) {
  auto b = hus();
  b.bygning.navn.assign(1, static_cast<char>(0xFF));
  try {
    skriv_bygning(b, {}, "m.csv", std::nullopt);
    FAIL();
  } catch (const felles::Feil& f) {
    EXPECT_EQ(f.kjede.front(), "serialiserer bygningen til TOML");
  }
}

}  // namespace
}  // namespace lumo::kjor
