#include <gtest/gtest.h>

#include "felles/feil.hpp"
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
  EXPECT_EQ(uten.rfind("# Generert av lumo fra «modell.gbxml».\n# Merknader fra importen:\n\n[bygning]\n", 0), 0u)
      << uten;
  EXPECT_EQ(modell::bygning_fra_tekst(uten), b);

  // A note with a line break stays one comment line, so the file still reads back.
  const std::string med = skriv_bygning(b, {"første", "Flaten «a\nb» mangler U-verdi"}, "m.csv",
                                        std::filesystem::path("p.toml"));
  EXPECT_EQ(med.rfind("# Generert av lumo fra «m.csv» og tilleggsfilen «p.toml».\n"
                      "# Rett i modellen eller i tilleggsfilen; denne filen skrives på nytt ved hver import.\n"
                      "# Merknader fra importen:\n"
                      "# første\n"
                      "# Flaten «a b» mangler U-verdi\n\n[bygning]\n",
                      0),
            0u)
      << med;
  EXPECT_EQ(modell::bygning_fra_tekst(med), b);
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
