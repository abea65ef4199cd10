// Physical ranges: a number outside is refused where it is read, naming key, line, column
// and the allowed range; the bundled files and examples stay inside.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data/datakilde.hpp"
#include "felles/feil.hpp"
#include "hjelp.hpp"
#include "modell/bygning.hpp"

namespace lumo {
namespace {

const std::string minimal =
    "[bygning]\nnavn = \"Hus\"\nkategori = \"smaahus\"\nbyggeaar = 1987\noppvarmet_bra = 120\n";

template <class F>
std::string feil_fra(F&& f) {
  try {
    f();
  } catch (const felles::Feil& e) {
    return e.kjede.back();
  }
  return "(ingen feil)";
}

TEST(Omraade, VerdierUtenforAvvisesMedNokkelPosisjonOgOmraade) {
  const struct {
    std::string tekst;  // after the minimal description (line 6 on)
    std::string melding;
  } tilfeller[] = {
      {"[[vindu]]\nnavn = \"V\"\nareal = -50\n",
       "linje 8, kolonne 9: «vindu[0].areal» = -50 er utenfor gyldig område 0.01–1000000 m²"},
      {"[[vindu]]\nnavn = \"V\"\nareal = 2\nantall = 0\n",
       "«vindu[0].antall» = 0 er utenfor gyldig område 1–100000"},
      {"[[flate]]\nnavn = \"V\"\ntype = \"vegg\"\nareal = 10\nu_verdi = -5\n",
       "linje 10, kolonne 11: «flate[0].u_verdi» = -5 er utenfor gyldig område 0.01–10 W/(m²K)"},
      {"[[flate]]\nnavn = \"V\"\ntype = \"vegg\"\nareal = 10\nu_verdi = 0\n",
       "«flate[0].u_verdi» = 0 er utenfor"},
      {"[[flate]]\nnavn = \"V\"\ntype = \"vegg\"\nareal = 10\nlag = [{ materiale = \"tre\", "
       "tykkelse = 0 }]\n",
       "«flate[0].lag[0].tykkelse» = 0 er utenfor gyldig område over 0 til og med 10 m"},
      {"[[oppvarming.kilde]]\ntype = \"luft_luft_vp\"\nspf = 0\n",
       "«oppvarming.kilde[0].spf» = 0 er utenfor gyldig område 0.1–20"},
      {"[drift]\ninnvendig_varmekapasitet = -1e6\n",
       "«drift.innvendig_varmekapasitet» = -1000000 er utenfor gyldig område 0–1000000 J/(m²K)"},
      {"[kuldebroer]\nliste = [{ navn = \"K\", psi = 1e308, lengde = 10 }]\n",
       "«kuldebroer.liste[0].psi» = 1e+308 er utenfor gyldig område -1–5 W/(m·K)"},
      {"[infiltrasjon]\nn50 = -1\n", "«infiltrasjon.n50» = -1 er utenfor gyldig område 0–50 h⁻¹"},
      {"[ventilasjon]\nluftmengde = -3\n", "«ventilasjon.luftmengde» = -3 er utenfor"},
      {"[ventilasjon]\ngjenvinning = 1.5\n", "«ventilasjon.gjenvinning» = 1.5 er utenfor gyldig område 0–1"},
      {"[klima]\nposisjon = [95, 10]\n", "«klima.posisjon[0]» = 95 er utenfor gyldig område -90–90 °"},
      {"[klima]\nposisjon = [60, 200]\n", "«klima.posisjon[1]» = 200 er utenfor"},
      {"[drift]\nsettpunkt_oppvarming = 1e30\n", "«drift.settpunkt_oppvarming» = 1e+30 er utenfor gyldig område 5–40 °C"},
      {"[[sone]]\nnavn = \"G\"\nluftveksling = -1\n", "«sone[0].luftveksling» = -1 er utenfor"},
      {"[solcelle]\nareal = 10\nvirkningsgrad = 2\n", "«solcelle.virkningsgrad» = 2 er utenfor"},
  };
  for (const auto& t : tilfeller) {
    const auto m = feil_fra([&] { modell::bygning_fra_tekst(minimal + t.tekst); });
    EXPECT_NE(m.find(t.melding), std::string::npos) << m;
  }
  for (const auto& [nokkel, verdi, melding] :
       {std::tuple{"oppvarmet_bra", "5e-324", "«bygning.oppvarmet_bra» = 4.94066e-324 er utenfor "
                                              "gyldig område 1–10000000 m²"},
        std::tuple{"byggeaar", "99999", "«bygning.byggeaar» = 99999 er utenfor gyldig område 1000–2200"}}) {
    std::string tekst = minimal;
    const auto pos = tekst.find(std::string(nokkel) + " = ");
    tekst.replace(pos, tekst.find('\n', pos) - pos, std::string(nokkel) + " = " + verdi);
    const auto m = feil_fra([&] { modell::bygning_fra_tekst(tekst); });
    EXPECT_NE(m.find(melding), std::string::npos) << m;
  }
}

TEST(Omraade, DatafilerMedVerdierUtenforAvvises) {
  const struct {
    std::string fil, tekst, melding;
  } tilfeller[] = {
      {"vekting.toml",
       "[faktor]\nelektrisitet = -1.0\nfjernvarme = 0.45\nfjernkjoling = 0.45\n"
       "biobrensel_lukket = 0.45\nbiobrensel_aapen = 1.0\nolje = 1.0\ngass = 1.0\nannet = 1.0\n"
       "eksportert = 0.0\n[regler]\nvedovn_maks_andel_rom = 0.1\n",
       "linje 2, kolonne 16: «faktor.elektrisitet» = -1 er utenfor gyldig område 0–10"},
      {"materialer.toml",
       "[[materiale]]\nnavn = \"tre\"\nlambda = 0\nrho = 500\nc = 1600\n"
       "[[periode]]\nnavn = \"p\"\nfra = 0\ntil = 9999\nvegg = 0.2\ntak = 0.2\ngulv = 0.2\n"
       "vindu = 1\nkuldebro = 0.05\nn50 = 2\n",
       "«materiale[0].lambda» = 0 er utenfor gyldig område 0.001–500 W/(m·K)"},
      {"varmepumpe_spf.toml",
       "[[varmepumpe]]\ntype = \"luft_luft_vp\"\nbeskrivelse = \"x\"\nsmaahus = 0\nboligblokk = 2\n",
       "«varmepumpe[0].smaahus» = 0 er utenfor"},
      {"skala.toml", "[smaahus]\nnavn = \"S\"\ngrenser = [85, 95, -155, 210, 265, 315]\n",
       "«smaahus.grenser[2]» = -155 er utenfor"},
  };
  for (const auto& t : tilfeller) {
    test::TempKatalog kat;
    test::skriv(kat / t.fil, t.tekst);
    const data::Datakilde d{kat.sti};
    const auto m = feil_fra([&] {
      d.vekting();
      d.materialer();
      d.varmepumper();
      d.skala();
    });
    EXPECT_NE(m.find(t.melding), std::string::npos) << t.fil << ": " << m;
  }
}

// Every value the bundled data and examples use today stays inside its range.
TEST(Omraade, InnebygdeDataOgEksemplerErInnenfor) {
  const data::Datakilde d;
  EXPECT_NO_THROW(d.materialer());
  EXPECT_NO_THROW(d.varmepumper());
  EXPECT_NO_THROW(d.skala());
  EXPECT_NO_THROW(d.vekting());
  for (const auto nokkel : data::kategori_nokler) {
    try {
      d.normerte(*data::kategori_fra_nokkel(nokkel));
    } catch (const felles::Feil& e) {
      EXPECT_NE(std::string(e.what()).find("mangler"), std::string::npos) << e.what();
    }
  }
  const std::filesystem::path rot = std::filesystem::path(LUMO_TESTDATA).parent_path().parent_path();
  for (const auto& fil : {rot / "eksempler" / "enebolig.toml", rot / "tests" / "data" / "modell" / "full.toml"})
    EXPECT_NO_THROW(modell::les_bygning(fil)) << fil;
}

}  // namespace
}  // namespace lumo
