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
  for (const char* modell : {"hus.ifc", "hus.IFC", "hus.gbxml", "hus.xml", "hus.csv"})
    EXPECT_NE(feilmelding(tmp / modell).find("ikke tilgjengelig i denne versjonen"), std::string::npos)
        << modell;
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
