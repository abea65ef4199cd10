#include <gtest/gtest.h>

#include <fmt/format.h>

#include "data/datakilde.hpp"
#include "data/innebygd.hpp"
#include "felles/feil.hpp"
#include "hjelp.hpp"

namespace lumo::data {
namespace {

using test::TempKatalog;

TEST(Datakilde, InnebygdeFilerGirTabellverdiene) {
  const Datakilde dk;
  const auto m = dk.materialer();
  ASSERT_EQ(m.materiale.size(), 13u);
  ASSERT_EQ(m.periode.size(), 7u);
  EXPECT_EQ(m.materiale[11].navn, "luftspalte");
  EXPECT_EQ(m.materiale[11].rho, 1.2);
  EXPECT_EQ(m.periode[0].navn, "før 1955");
  EXPECT_EQ(m.periode[6].til, 9999);
  EXPECT_EQ(m.periode[2].navn, "TEK69 1971–1986");
  EXPECT_EQ(m.periode[2].vegg, 0.45);

  const auto vp = dk.varmepumper();
  ASSERT_EQ(vp.size(), 11u);
  EXPECT_FALSE(vp[0].turtemperatur.has_value());
  EXPECT_EQ(vp[5].turtemperatur, 55.0);

  const auto v = dk.vekting();
  EXPECT_EQ(v.faktor.fjernvarme, 0.45);
  EXPECT_EQ(v.faktor.eksportert, 0.0);
  EXPECT_EQ(v.regler.vedovn_maks_andel_rom, 0.10);

  const auto s = dk.skala();
  EXPECT_EQ(s.kategorier.size(), 13u);
  for (auto key : kategori_nokler) EXPECT_EQ(s.kategorier.count(std::string(key)), 1u) << key;
  EXPECT_EQ(s.for_kategori(Kategori::Industribygg).navn, "Lett industribygning, verksted");
  EXPECT_FALSE(s.for_kategori(Kategori::Hotell).arealkorreksjon.has_value());
}

TEST(Datakilde, NormerteForDeSjuInnebygdeKategoriene) {
  const Datakilde dk;
  const auto skole = dk.normerte(Kategori::Skolebygg);
  EXPECT_EQ(skole.driftstid.uker_per_aar, 44);
  EXPECT_EQ(skole.driftstid.dager_per_uke, 5);
  EXPECT_EQ(skole.driftstid.belysning.start, 8);
  EXPECT_EQ(skole.driftstid.belysning.slutt, 18);
  EXPECT_EQ(skole.belysning.effekt, 10.0);

  const auto hus = dk.normerte(Kategori::Smaahus);
  EXPECT_EQ(hus.driftstid.uker_per_aar, 52);  // left out of the file: default
  EXPECT_EQ(hus.driftstid.dager_per_uke, 7);
  EXPECT_EQ(hus.varmtvann.effekt, 4.30);
  EXPECT_FALSE(hus.settpunkt.ventilasjon_tilluft_kjoling.has_value());
  EXPECT_FALSE(hus.profil_belysning.has_value());
  EXPECT_FALSE(hus.kilde.empty());

  EXPECT_EQ(dk.normerte(Kategori::Idrettsbygg).settpunkt.oppvarming, 18.0);
  EXPECT_EQ(dk.normerte(Kategori::Kulturbygg).driftstid.personer.start, 10);
  EXPECT_EQ(dk.normerte(Kategori::Boligblokk).ventilasjon.luftmengde_driftstid, 1.5);
}

TEST(Datakilde, KategoriUtenInnebygdFilMaaKommeFraKatalogen) {
  try {
    Datakilde{}.normerte(Kategori::Sykehus);
    FAIL();
  } catch (const felles::Feil& f) {
    EXPECT_EQ(f.kjede.front(),
              "normerte inndata for kategori «sykehus» mangler: legg normerte/sykehus.toml i "
              "data-katalogen");
  }
  TempKatalog kat;
  test::skriv(kat / "normerte/sykehus.toml", std::string(innebygd("normerte/kontorbygg.toml")));
  const Datakilde dk{kat.sti};
  EXPECT_EQ(dk.normerte(Kategori::Sykehus).kategori, "kontorbygg");  // not compared

  test::skriv(kat / "normerte/hotell.toml", "kategori = \"hotell\"\n");
  try {
    dk.normerte(Kategori::Hotell);
    FAIL();
  } catch (const felles::Feil& f) {
    EXPECT_EQ(f.kjede.front(), (kat / "normerte/hotell.toml").string());
    EXPECT_NE(f.kjede.back().find("settpunkt"), std::string::npos);
  }
}

TEST(Datakilde, KatalogenErstatterFilForFil) {
  TempKatalog kat;
  test::skriv(kat / "skala.toml",
              "[smaahus]\nnavn = \"Testhus\"\ngrenser = [1.0, 2, 3, 4, 5, 6]\n");
  const Datakilde dk{kat.sti};
  const auto s = dk.skala();
  EXPECT_EQ(s.kategorier.size(), 1u);  // replaced whole, not merged
  EXPECT_EQ(s.for_kategori(Kategori::Smaahus).navn, "Testhus");
  EXPECT_EQ(dk.materialer().materiale.size(), 13u);  // still built in
  EXPECT_EQ(dk.normerte(Kategori::Smaahus).settpunkt.oppvarming, 21.0);
}

TEST(Datakilde, TolkefeilNavngirFilenLinjenOgKolonnen) {
  TempKatalog kat;
  test::skriv(kat / "skala.toml", "[smaahus]\nnavn = \"X\"\ngrenser = [1, 2, 3]\n");
  try {
    Datakilde{kat.sti}.skala();
    FAIL();
  } catch (const felles::Feil& f) {
    ASSERT_EQ(f.kjede.size(), 2u);
    EXPECT_EQ(f.kjede[0], "skala.toml");
    EXPECT_EQ(f.kjede[1], "linje 3, kolonne 11: «smaahus.grenser» må ha nøyaktig 6 tall, fant 3");
  }
  test::skriv(kat / "vekting.toml", "[faktor\n");
  try {
    Datakilde{kat.sti}.vekting();
    FAIL();
  } catch (const felles::Feil& f) {
    EXPECT_EQ(f.kjede[0], "vekting.toml");
    EXPECT_EQ(f.kjede[1].rfind("linje 1, kolonne ", 0), 0u) << f.kjede[1];
  }
}

TEST(Datakilde, ListeneMaterialerOgVarmepumperErPaakrevd) {
  struct Tilfelle {
    std::string tekst;
    std::string mangler;  // the missing key, empty when the text is accepted
  };
  const Tilfelle materialer[] = {
      {"periode = []\n", "materiale"},
      {"materiale = []\n", "periode"},
      {"materiale = []\nperiode = []\n", ""},
  };
  for (const auto& t : materialer) {
    if (t.mangler.empty()) {
      EXPECT_NO_THROW(tolk_materialer(t.tekst)) << t.tekst;
      continue;
    }
    try {
      tolk_materialer(t.tekst);
      ADD_FAILURE() << t.tekst;
    } catch (const felles::Feil& f) {
      EXPECT_TRUE(f.kjede.back().ends_with("mangler påkrevd nøkkel «" + t.mangler + "»")) << f.kjede.back();
    }
  }
  try {
    tolk_varmepumper("");
    ADD_FAILURE();
  } catch (const felles::Feil& f) {
    EXPECT_TRUE(f.kjede.back().ends_with("mangler påkrevd nøkkel «varmepumpe»")) << f.kjede.back();
  }
}

TEST(Datakilde, UlesbarFilIKatalogenGirLeserKontekst) {
  TempKatalog kat;
  std::filesystem::create_directories(kat / "materialer.toml");  // exists, but cannot be read
  try {
    Datakilde{kat.sti}.materialer();
    FAIL();
  } catch (const felles::Feil& f) {
    EXPECT_EQ(f.kjede[0], "leser " + (kat / "materialer.toml").string());
  }
}

TEST(Datakilde, FilIAnnenTegnkodingEnnUtf8AvvisesVedLesing) {
  TempKatalog kat;
  test::skriv(kat / "klimakorreksjon.csv", "klimasted,fylke,smaahus\nTroms\xF8,Troms,1.5\n");  // Latin-1
  test::skriv(kat / "normerte/hotell.toml", "kategori = \"h\xF8tell\"\n");
  const Datakilde dk{kat.sti};
  try {
    dk.klimakorreksjon();
    FAIL();
  } catch (const felles::Feil& f) {
    EXPECT_EQ(f.kjede, (std::vector<std::string>{"leser " + (kat / "klimakorreksjon.csv").string(),
                                                 "filen er ikke gyldig UTF-8"}));
  }
  try {
    dk.normerte(Kategori::Hotell);  // no built-in copy: the plain read error
    FAIL();
  } catch (const felles::Feil& f) {
    EXPECT_EQ(f.kjede, std::vector<std::string>{"filen er ikke gyldig UTF-8"});
  }
}

TEST(Oppslag, MaterialeUtenHensynTilAsciiStorBokstav) {
  const auto m = Datakilde{}.materialer();
  ASSERT_NE(m.finn_materiale("Mineralull"), nullptr);
  EXPECT_EQ(m.finn_materiale("MINERALULL")->lambda, 0.037);
  EXPECT_EQ(m.finn_materiale("mineral"), nullptr);
}

TEST(Oppslag, VarmepumpeVelgerNaermesteTurtemperatur) {
  const auto vp = Datakilde{}.varmepumper();
  EXPECT_EQ(spf_oppslag(vp, "luft_vann_vp", 40.0, false), 2.5);  // tie: the earlier 35 °C entry
  EXPECT_EQ(spf_oppslag(vp, "luft_vann_vp", std::nullopt, false), 2.3);  // 45 °C assumed
  EXPECT_EQ(spf_oppslag(vp, "luft_vann_vp", 60.0, true), 2.2);
  EXPECT_EQ(spf_oppslag(vp, "luft_luft_vp", 35.0, true), 2.6);
  EXPECT_EQ(spf_oppslag(vp, "Luft_luft_vp", std::nullopt, false), std::nullopt);
}

TEST(Oppslag, Stedsnavnnokkel) {
  EXPECT_EQ(normaliser_stedsnavn("Herøy (Nordland)"), "heroy");
  EXPECT_EQ(normaliser_stedsnavn("Herøy (Møre og Romsdal)"), "heroy");
  EXPECT_EQ(normaliser_stedsnavn("Aurskog-Høland"), "aurskogholand");
  EXPECT_EQ(normaliser_stedsnavn("Bø i Vesterålen"), "boivesteraalen");
  EXPECT_EQ(normaliser_stedsnavn("  ÆRØ "), "aero");
  EXPECT_EQ(normaliser_stedsnavn("Münster"), "münster");  // other letters kept as they are
  EXPECT_EQ(normaliser_stedsnavn("\u00A0Bergen\u2003(Vestland)"), "bergen");  // Unicode white space trimmed
  EXPECT_EQ(normaliser_stedsnavn("Nord-\tFron"), "nord\tfron");  // only blanks and hyphens dropped
}

TEST(Oppslag, Klimakorreksjon) {
  const auto k = Datakilde{}.klimakorreksjon();
  EXPECT_EQ(k.kolonner.size(), 13u);
  EXPECT_EQ(k.faktor("Herøy (Møre og Romsdal)", Kategori::Smaahus), 1.1316);
  EXPECT_EQ(k.faktor("  bergen ", Kategori::Kontorbygg), 0.9669);
  EXPECT_EQ(k.faktor("Utsira", Kategori::Forretningsbygg), 0.3920);
  EXPECT_EQ(k.faktor("Oslo", Kategori::Barnehage), 1.0);
  EXPECT_EQ(k.faktor("Narnia", Kategori::Smaahus), std::nullopt);
}

TEST(Oppslag, KlimakorreksjonFraKatalogenMedAnnenKolonnerekkefolge) {
  TempKatalog kat;
  test::skriv(kat / "klimakorreksjon.csv",
              "klimasted,fylke,kontorbygg,smaahus\r\nAlta,Finnmark,1.5,1.75\r\n");
  const Datakilde dk{kat.sti};
  EXPECT_EQ(dk.klimakorreksjon().faktor("alta", Kategori::Smaahus), 1.75);
  EXPECT_EQ(dk.klimakorreksjon().faktor("Alta", Kategori::Hotell), std::nullopt);

  // The file is read once per Datakilde: a new one sees the changed file.
  test::skriv(kat / "klimakorreksjon.csv", "klimasted,fylke,smaahus\nAlta,Finnmark,+1.25\n");
  EXPECT_EQ(dk.klimakorreksjon().faktor("Alta", Kategori::Smaahus), 1.75);
  EXPECT_EQ(Datakilde{kat.sti}.klimakorreksjon().faktor("Alta", Kategori::Smaahus), 1.25);
  for (const char* feil : {"en", "0x1", " 1.0", ""}) {
    SCOPED_TRACE(feil);
    test::skriv(kat / "klimakorreksjon.csv", fmt::format("klimasted,fylke,smaahus\nAlta,Finnmark,{}\n", feil));
    try {
      Datakilde{kat.sti}.klimakorreksjon();
      FAIL();
    } catch (const felles::Feil& f) {
      EXPECT_EQ(f.kjede[0], "klimakorreksjon.csv: tallverdi");
    }
  }
  // A file that failed is read again on the next use.
  test::skriv(kat / "klimakorreksjon.csv", "klimasted,fylke,smaahus\nAlta,Finnmark\n");
  const Datakilde ny{kat.sti};
  EXPECT_THROW(ny.klimakorreksjon(), felles::Feil);
  test::skriv(kat / "klimakorreksjon.csv", "klimasted,fylke,smaahus\nAlta,Finnmark,2.0\n");
  EXPECT_EQ(ny.klimakorreksjon().faktor("Alta", Kategori::Smaahus), 2.0);
}

}  // namespace
}  // namespace lumo::data
