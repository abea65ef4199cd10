#include <gtest/gtest.h>

#include <string>

#include "felles/feil.hpp"
#include "hjelp.hpp"
#include "modell/bygning.hpp"

namespace lumo::modell {
namespace {

using felles::Feil;

const std::string minimal = R"(
[bygning]
navn = "Hus"
kategori = "smaahus"
byggeaar = 1987
oppvarmet_bra = 120
)";

// The innermost message of a failed decode.
std::string feilmelding(const std::string& tekst) {
  try {
    bygning_fra_tekst(tekst);
  } catch (const Feil& f) {
    return f.kjede.back();
  }
  return "(ingen feil)";
}

TEST(BygningLes, MinimalBeskrivelseFaarAlleStandardverdier) {
  const Bygning b = bygning_fra_tekst(minimal);
  EXPECT_EQ(b.bygning.navn, "Hus");
  EXPECT_EQ(b.bygning.kategori, Kategori::Smaahus);
  EXPECT_EQ(b.bygning.byggeaar, 1987);
  EXPECT_EQ(b.bygning.oppvarmet_bra, 120.0);  // an integer is accepted for a float
  EXPECT_EQ(b.bygning.antall_boenheter, 1u);
  EXPECT_FALSE(b.bygning.oppvarmet_volum);
  EXPECT_TRUE(b.kjoling.ingen);
  EXPECT_FALSE(b.lufting.ingen);
  EXPECT_EQ(b.ventilasjon.type, VentilasjonType::naturlig);
  EXPECT_EQ(b.tappevann.system, TappevannSystem::aapent);
  EXPECT_EQ(b.distribusjon.type, DistribusjonType::punkt);
  EXPECT_EQ(b.infiltrasjon.skjerming, Skjerming::moderat);
  EXPECT_FALSE(b.solcelle);
  EXPECT_TRUE(b.flate.empty() && b.vindu.empty() && b.sone.empty() && b.scenario.empty());
  Bygning standard;
  standard.bygning = b.bygning;
  EXPECT_EQ(b, standard);  // everything else is the records' defaults
}

TEST(BygningLes, StandardverdierIUnderposter) {
  const Bygning b = bygning_fra_tekst(minimal + R"(
[[flate]]
navn = "Vegg"
type = "vegg"
areal = 10
[[vindu]]
navn = "V1"
areal = 1.5
[[oppvarming.kilde]]
type = "vedovn"
[solcelle]
areal = 20
)");
  ASSERT_EQ(b.flate.size(), 1u);
  EXPECT_EQ(b.flate[0].mot, Mot::ute);
  EXPECT_EQ(b.flate[0].masseplassering, Masseplassering::fordelt);
  EXPECT_FALSE(b.flate[0].lag);
  EXPECT_FALSE(b.flate[0].helning);
  EXPECT_EQ(b.vindu[0].antall, 1.0);
  EXPECT_EQ(b.vindu[0].helning, 90.0);
  EXPECT_FALSE(b.vindu[0].dor);
  EXPECT_TRUE(b.oppvarming.kilde[0].lukket);
  EXPECT_EQ(b.oppvarming.kilde[0].andel_rom, 0.0);
  ASSERT_TRUE(b.solcelle);
  EXPECT_EQ(b.solcelle->virkningsgrad, 0.2);
  EXPECT_EQ(b.solcelle->orientering, 180.0);
  EXPECT_EQ(b.solcelle->helning, 30.0);
  EXPECT_EQ(b.solcelle->ytelsesfaktor, 0.8);
}

TEST(BygningLes, TomLagListeErIkkeFravaerende) {
  const Bygning b = bygning_fra_tekst(minimal + R"(
[[flate]]
navn = "Vegg"
type = "vegg"
areal = 10
lag = []
)");
  ASSERT_TRUE(b.flate[0].lag);
  EXPECT_TRUE(b.flate[0].lag->empty());
}

TEST(BygningLes, PosisjonMaaHaToTall) {
  const Bygning b = bygning_fra_tekst(minimal + "[klima]\nposisjon = [59.91, 10.75]\n");
  ASSERT_TRUE(b.klima.posisjon);
  EXPECT_EQ((*b.klima.posisjon)[0], 59.91);
  EXPECT_EQ((*b.klima.posisjon)[1], 10.75);
  const std::string m = feilmelding(minimal + "[klima]\nposisjon = [59.91, 10.75, 3]\n");
  EXPECT_NE(m.find("klima.posisjon"), std::string::npos) << m;
  EXPECT_NE(m.find("linje 8"), std::string::npos) << m;
}

TEST(BygningLes, UkjentNokkelAvvisesBareOverstOgIRapport) {
  const std::string overst = feilmelding(minimal + "[bygningen]\nnavn = \"x\"\n");
  EXPECT_NE(overst.find("«bygningen»"), std::string::npos) << overst;
  EXPECT_NE(overst.find("linje 7"), std::string::npos) << overst;

  const std::string rapport = feilmelding(minimal + "[rapport]\nlogoo = \"a.png\"\n");
  EXPECT_NE(rapport.find("«rapport.logoo»"), std::string::npos) << rapport;

  EXPECT_NO_THROW(bygning_fra_tekst(minimal + "[[vindu]]\nnavn = \"V\"\nareal = 1\nareaal = 2\n"));
  EXPECT_NO_THROW(bygning_fra_tekst(minimal + "[ventilasjon]\ntyp = \"x\"\n"));
}

struct Feiltilfelle {
  const char* tillegg;  // text after the minimal description
  const char* forventet;
};

class BygningLesFeil : public testing::TestWithParam<Feiltilfelle> {};

TEST_P(BygningLesFeil, MeldingenNavngirNokkelen) {
  const auto& t = GetParam();
  const std::string m = feilmelding(minimal + t.tillegg);
  EXPECT_NE(m.find(t.forventet), std::string::npos) << m;
  EXPECT_EQ(m.rfind("linje ", 0), 0u) << m;
}

INSTANTIATE_TEST_SUITE_P(
    Tilfeller, BygningLesFeil,
    testing::Values(
        Feiltilfelle{"[[flate]]\nnavn = \"V\"\ntype = \"vegg\"\n", "«flate[0].areal»"},
        Feiltilfelle{"[[flate]]\nnavn = \"V\"\ntype = \"veg\"\nareal = 1\n",
                     "ukjent verdi «veg» for «flate[0].type», gyldige verdier: «vegg», «tak», «gulv»"},
        Feiltilfelle{"[ventilasjon]\ntype = 3\n", "«ventilasjon.type»"},
        Feiltilfelle{"[[oppvarming.kilde]]\ntype = \"varmepumpe\"\n", "«luft_vann_vp»"},
        Feiltilfelle{"[[vindu]]\nnavn = \"V\"\nareal = \"stor\"\n", "«vindu[0].areal»"},
        Feiltilfelle{"[[scenario]]\nnavn = \"S\"\n", "«scenario[0].endringer»"},
        Feiltilfelle{"[kjoling]\ningen = 1\n", "«kjoling.ingen»"},
        Feiltilfelle{"[solcelle]\nhelning = 30\n", "«solcelle.areal»"},
        Feiltilfelle{"[[flate]]\nnavn = \"V\"\ntype = \"vegg\"\nareal = nan\n",
                     "«flate[0].areal» må være et endelig tall"},
        Feiltilfelle{"[oppvarming]\nmaks_effekt = -inf\n",
                     "«oppvarming.maks_effekt» må være et endelig tall"}));

TEST(BygningLes, ManglendeBygningOgFeilTypeIBygning) {
  EXPECT_NE(feilmelding("[klima]\nkommune = \"Oslo\"\n").find("«bygning»"), std::string::npos);
  EXPECT_NE(feilmelding("[bygning]\nnavn = \"H\"\nkategori = \"smaahus\"\nbyggeaar = 1987.5\n"
                        "oppvarmet_bra = 1\n")
                .find("«bygning.byggeaar»"),
            std::string::npos);
  EXPECT_NE(feilmelding("[bygning]\nnavn = \"H\"\nkategori = \"hytte\"\nbyggeaar = 1987\n"
                        "oppvarmet_bra = 1\n")
                .find("«smaahus»"),
            std::string::npos);
  EXPECT_NE(feilmelding(minimal.substr(0, minimal.size() - 1) + "\nantall_boenheter = -1\n")
                .find("«bygning.antall_boenheter»"),
            std::string::npos);
}

TEST(BygningLes, LesBygningGirLeserOgTolkerKontekst) {
  test::TempKatalog dir;
  try {
    les_bygning(dir / "finnes_ikke.toml");
    FAIL();
  } catch (const Feil& f) {
    ASSERT_GE(f.kjede.size(), 2u);
    EXPECT_EQ(f.kjede[0], "leser " + (dir / "finnes_ikke.toml").string());
  }
  test::skriv(dir / "b.toml", "[bygning\n");
  try {
    les_bygning(dir / "b.toml");
    FAIL();
  } catch (const Feil& f) {
    ASSERT_EQ(f.kjede.size(), 2u);
    EXPECT_EQ(f.kjede[0], "tolker " + (dir / "b.toml").string());
    EXPECT_EQ(f.kjede[1].rfind("linje 1, kolonne ", 0), 0u) << f.kjede[1];
  }
  test::skriv(dir / "ok.toml", minimal);
  EXPECT_EQ(les_bygning(dir / "ok.toml").bygning.navn, "Hus");
}

}  // namespace
}  // namespace lumo::modell
