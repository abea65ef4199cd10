#include <gtest/gtest.h>

#include "felles/feil.hpp"
#include "hjelp.hpp"
#include "kjor/les_modell.hpp"

namespace lumo::kjor {
namespace {

const char* beskrivelse =
    "[bygning]\nnavn = \"Hus\"\nkategori = \"smaahus\"\nbyggeaar = 1990\noppvarmet_bra = 100.0\n";

std::string feilmelding(const std::filesystem::path& sti) {
  try {
    les_modell(sti, std::nullopt);
  } catch (const felles::Feil& f) {
    return f.kjede.front();
  }
  return "";
}

TEST(LesModell, EndelsenAvgjorLeseren) {
  test::TempKatalog tmp;
  test::skriv(tmp / "HUS.TOML", beskrivelse);
  const auto inn = les_modell(tmp / "HUS.TOML", std::nullopt);
  EXPECT_EQ(inn.bygning.bygning.navn, "Hus");
  EXPECT_TRUE(inn.merknader.empty());
  EXPECT_FALSE(inn.fra_modell);

  EXPECT_EQ(feilmelding(tmp / "hus.step"),
            "ukjent filtype «step». lumo leser bygning.toml og importerer .gbxml, .ifc og .csv "
            "(regneark fra Vectorworks)");
  EXPECT_NE(feilmelding(tmp / "hus").find("ukjent filtype «»"), std::string::npos);
  // The extension is compared in lower case: capitals reach the IFC importer too. The model
  // readers' own errors pass through unchanged.
  for (const char* modell : {"hus.ifc", "hus.IFC", "hus.gbxml", "hus.XML", "hus.Csv"})
    EXPECT_EQ(feilmelding(tmp / modell).rfind("leser ", 0), 0u) << modell;
}

TEST(LesModell, RegnearkMedTillegg) {
  test::TempKatalog tmp;
  test::skriv(tmp / "Kontor A.CSV", "type;navn;areal\nvegg;Vegg;10\nvindu;V1;2;1,1\n");
  test::skriv(tmp / "tillegg.toml",
              "[import]\nuoppvarmede_rom = [\"Bod*\"]\n\n[bygning]\noppvarmet_bra = 80\n\n"
              "[[flate]]\nnavn = \"Vegg\"\nu_verdi = 0.2\n\n"
              "[[vindu]]\nnavn = \"Q*\"\nslett = true\n");
  const auto inn = les_modell(tmp / "Kontor A.CSV", tmp / "tillegg.toml");
  EXPECT_TRUE(inn.fra_modell);
  EXPECT_EQ(inn.bygning.bygning.navn, "Kontor A");
  ASSERT_EQ(inn.bygning.flate.size(), 1u);
  EXPECT_EQ(inn.bygning.flate[0].u_verdi, 0.2);
  ASSERT_GE(inn.merknader.size(), 2u);
  // The importer's notes first, then the supplement's.
  EXPECT_EQ(inn.merknader.end()[-2], "uoppvarmede_rom i tilleggsfilen brukes bare ved import fra IFC.");
  EXPECT_EQ(inn.merknader.back(), "Navnemønsteret «Q*» i tilleggsfilen traff ingen oppføring i modellen.");
  EXPECT_EQ(inn.merknader.end()[-3].rfind("Fyll inn", 0), 0u);
}

// The supplement is read before the building, so its errors come first.
TEST(LesModell, TilleggsfilLesesForst) {
  test::TempKatalog tmp;
  test::skriv(tmp / "tillegg.toml", "[import]\nukjent = 1\n");
  try {
    les_modell(tmp / "mangler.toml", tmp / "tillegg.toml");
    FAIL();
  } catch (const felles::Feil& f) {
    EXPECT_NE(f.kjede.front().find("tolker [import] i"), std::string::npos) << f.kjede.front();
  }
}

}  // namespace
}  // namespace lumo::kjor
