/*
 * Tests how TOML supplements and scenarios are merged into a building model. Named entries in
 * lists are matched by navn, or by type when they have no name. Glob patterns apply to every
 * match, and slett removes entries. Unmatched patterns come back as a list. The reverse step,
 * differanse, builds a supplement from two trees, and a parameterised test checks that merging it
 * back reproduces the description where the merge rules allow. The last tests cover reading a
 * supplement file, whose [import] table is split off, and the error contexts of each failure.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "felles/feil.hpp"
#include "hjelp.hpp"
#include "inndata/toml_inn.hpp"
#include "modell/toml_bygning.hpp"

namespace lumo::inndata {
namespace {

using modell::Bygning;
using modell::bygning_fra_tekst;
using V = std::vector<std::string>;

// The smallest valid building. Every model text here starts with it.
const std::string hode = R"(
[bygning]
navn = "Hus"
kategori = "smaahus"
byggeaar = 1987
oppvarmet_bra = 120
)";

// Two surfaces, windows V1 and V2, door D1, and two unnamed heat sources told apart by type; the
// merge tests match against these.
const std::string modelltekst = hode + R"(
[[flate]]
navn = "Yttervegg"
type = "vegg"
areal = 50
u_verdi = 0.3
lag = [{ materiale = "Gipsplate", tykkelse = 0.013 }]
[[flate]]
navn = "Tak"
type = "tak"
areal = 60
[[vindu]]
navn = "V1"
areal = 1
[[vindu]]
navn = "V2"
areal = 2
[[vindu]]
navn = "D1"
areal = 2
dor = true
[[oppvarming.kilde]]
type = "luft_luft_vp"
andel_rom = 0.6
[[oppvarming.kilde]]
type = "vedovn"
andel_rom = 0.1
)";

toml::table tabell(const std::string& tekst) { return toml::parse(tekst); }

// Decodes a fresh model on each call and merges the change into it. Returns the merged building
// and the patterns that matched nothing.
std::pair<Bygning, V> flett_tekst(const std::string& endring) {
  return flett_tillegg(bygning_fra_tekst(modelltekst), tabell(endring));
}

std::vector<std::string> vindusnavn(const Bygning& b) {
  V ut;
  for (const auto& v : b.vindu) ut.push_back(v.navn);
  return ut;
}

// A star matches any run of characters, including none. Matching covers the whole name and is
// case-sensitive, so "a*a" needs at least two letters and "V*" misses "v1".
TEST(Passer, Glob) {
  struct Tilfelle {
    const char* monster;
    const char* navn;
    bool treff;
  };
  for (const Tilfelle& t : {Tilfelle{"*", "", true}, Tilfelle{"*", "abc", true},
                            Tilfelle{"ab", "abc", false}, Tilfelle{"abc", "abc", true},
                            Tilfelle{"a*b*c", "aXbYbZc", true}, Tilfelle{"V*", "V", true},
                            Tilfelle{"V*", "v1", false}, Tilfelle{"*vegg*", "Yttervegg sør", true},
                            Tilfelle{"a*a", "a", false}, Tilfelle{"a*a", "aa", true},
                            Tilfelle{"*b", "ab", true}, Tilfelle{"**", "x", true},
                            Tilfelle{"a*b*b", "ab", false}, Tilfelle{"", "", true}})
    EXPECT_EQ(passer(t.monster, t.navn), t.treff) << t.monster << " / " << t.navn;
}

TEST(Oppforingsnavn, NavnForanType) {
  // A string navn wins. A non-string navn falls back to type, and a table with neither, or a value
  // that is not a table, has no entry name.
  EXPECT_EQ(oppforingsnavn(*tabell("x = { navn = 'A', type = 'vegg' }").get("x")), "A");
  EXPECT_EQ(oppforingsnavn(*tabell("x = { navn = 3, type = 'vedovn' }").get("x")), "vedovn");
  EXPECT_EQ(oppforingsnavn(*tabell("x = { areal = 3 }").get("x")), std::nullopt);
  EXPECT_EQ(oppforingsnavn(*tabell("x = 'V1'").get("x")), std::nullopt);
}

TEST(FlettTillegg, NavngittFlateEndrerBareSinNokkel) {
  // Only u_verdi changes; every other field of the model stays as decoded.
  const auto [b, umatchede] = flett_tekst("[[flate]]\nnavn = \"Yttervegg\"\nu_verdi = 0.18\n");
  Bygning forventet = bygning_fra_tekst(modelltekst);
  forventet.flate[0].u_verdi = 0.18;
  EXPECT_EQ(b, forventet);
  EXPECT_TRUE(umatchede.empty());
}

TEST(FlettTillegg, UkjentNavnUtenArealGirTilleggsfilfeil) {
  try {
    // The unknown name is appended as a third surface and the whole building is decoded again. The
    // missing type then fails, and the inner message gives its path «flate[2].type».
    flett_tekst("[[flate]]\nnavn = \"Kjellervegg\"\nu_verdi = 0.18\n");
    FAIL();
  } catch (const felles::Feil& f) {
    ASSERT_EQ(f.kjede.size(), 2u);
    EXPECT_EQ(f.kjede[0],
              "tilleggsfilen gir en ugyldig bygningsbeskrivelse. Et navn som ikke finnes i "
              "modellen, legges til som ny oppføring og må da være komplett");
    EXPECT_NE(f.kjede[1].find("«flate[2].type»"), std::string::npos) << f.kjede[1];
  }
}

TEST(FlettTillegg, NyOppforingLeggesTil) {
  // V9 is new and is appended last. Deleting the absent V8 adds nothing.
  const auto [b, u] =
      flett_tekst("[[vindu]]\nnavn = \"V9\"\nareal = 3\n[[vindu]]\nnavn = \"V8\"\nslett = true\n");
  EXPECT_EQ(vindusnavn(b), (V{"V1", "V2", "D1", "V9"}));
}

TEST(FlettTillegg, MonsterMedSlettFjernerAlleTreff) {
  // Both V windows match and are removed. A pattern that matched is not reported.
  const auto [b, u] = flett_tekst("[[vindu]]\nnavn = \"V*\"\nslett = true\n");
  EXPECT_EQ(vindusnavn(b), (V{"D1"}));
  EXPECT_TRUE(u.empty());
}

TEST(FlettTillegg, MonsterUtenTreffRapporteres) {
  const auto [b, u] = flett_tekst(
      "[[vindu]]\nnavn = \"Q*\"\nslett = true\n[[flate]]\nnavn = \"*grunn\"\nu_verdi = 1\n");
  EXPECT_EQ(b, bygning_fra_tekst(modelltekst));
  EXPECT_EQ(u, (V{"*grunn", "Q*"}));  // keys in sorted order: flate before vindu
}

TEST(FlettTillegg, MonsterFletterInnIHvertTreffUtenNavn) {
  // The pattern's other keys go into each match, but the pattern itself never replaces navn. D1
  // does not match and keeps no U-value.
  const auto [b, u] = flett_tekst("[[vindu]]\nnavn = \"V*\"\nu_verdi = 0.8\n");
  EXPECT_EQ(vindusnavn(b), (V{"V1", "V2", "D1"}));
  EXPECT_EQ(b.vindu[0].u_verdi, 0.8);
  EXPECT_EQ(b.vindu[1].u_verdi, 0.8);
  EXPECT_FALSE(b.vindu[2].u_verdi);
}

TEST(FlettTillegg, ModellUtenVinduerFaarListenSomDenStaar) {
  const Bygning uten = bygning_fra_tekst(hode);
  std::vector<std::string> u;
  // With no vindu list in the model, the supplement's list becomes the list unchanged.
  const auto [b, um] = flett_tillegg(uten, tabell("[[vindu]]\nnavn = \"V1\"\nareal = 1\n"));
  EXPECT_EQ(vindusnavn(b), (V{"V1"}));
  // A pattern or a deletion entry is inserted as it stands and does not decode.
  EXPECT_THROW(flett_tillegg(uten, tabell("[[vindu]]\nnavn = \"V*\"\nslett = true\n")),
               felles::Feil);
}

// Each change entry meets the list as the entries before it left it, and an exact name
// touches only the first entry of that name.
TEST(FlettTillegg, OppforingerVirkerEtterHverandre) {
  toml::table maal = tabell(
      "[[vindu]]\nnavn = \"V1\"\nareal = 1\n[[vindu]]\nnavn = \"V1\"\nareal = 2\n"
      "[[vindu]]\nnavn = \"D1\"\nareal = 3\n");
  V umatchede;
  // Step by step: [V1(1), V1(2), D1(3)]. Deleting V1 removes only the first, giving [V1(2), D1].
  // V1 areal=5 gives [V1(5), D1]. "D*" slett removes D1. "D*" areal=9 then finds nothing and is
  // reported.
  flett(maal,
        tabell("[[vindu]]\nnavn = \"V1\"\nslett = true\n[[vindu]]\nnavn = \"V1\"\nareal = 5\n"
               "[[vindu]]\nnavn = \"D*\"\nslett = true\n[[vindu]]\nnavn = \"D*\"\nareal = 9\n"),
        umatchede);
  EXPECT_EQ(maal, tabell("[[vindu]]\nnavn = \"V1\"\nareal = 5\n"));
  EXPECT_EQ(umatchede, (V{"D*"}));
}

TEST(FlettTillegg, VarmekildeMatchesPaaType) {
  // Heat sources have no navn, so the entry finds the source whose type is vedovn, the second one.
  const auto [b, u] = flett_tekst("[[oppvarming.kilde]]\ntype = \"vedovn\"\nandel_rom = 0.2\n");
  ASSERT_EQ(b.oppvarming.kilde.size(), 2u);
  EXPECT_EQ(b.oppvarming.kilde[1].andel_rom, 0.2);
  EXPECT_EQ(b.oppvarming.kilde[0].andel_rom, 0.6);
}

TEST(FlettTillegg, SlettITabellIgnoreres) {
  // slett only acts on list entries. In a plain table it is dropped, and the other keys still
  // merge.
  const auto [b, u] = flett_tekst("[bygning]\nslett = true\nadresse = \"Gata 1\"\n");
  EXPECT_EQ(b.bygning.navn, "Hus");
  EXPECT_EQ(b.bygning.adresse, "Gata 1");
}

TEST(FlettTillegg, LagLeggesTilEksisterendeLag) {
  // Layers have no name, so a layer list under a named surface is appended to the existing layers:
  // 1 + 1 = 2.
  const auto [b, u] = flett_tekst(
      "[[flate]]\nnavn = \"Yttervegg\"\n[[flate.lag]]\nmateriale = \"Mineralull\"\ntykkelse = "
      "0.2\n");
  ASSERT_TRUE(b.flate[0].lag);
  ASSERT_EQ(b.flate[0].lag->size(), 2u);
  EXPECT_EQ((*b.flate[0].lag)[1].materiale, "Mineralull");
}

TEST(FlettTillegg, VerdiAvAnnenArtErstattes) {
  const auto [b, u] = flett_tekst("[ventilasjon]\ntype = \"balansert\"\nluftmengde = 2\n");
  EXPECT_EQ(b.ventilasjon.type, modell::VentilasjonType::balansert);
  EXPECT_EQ(b.ventilasjon.luftmengde, 2.0);  // an integer replaces nothing and decodes as float
}

TEST(Scenario, SlaaSammenOgFeilkontekst) {
  Bygning b = bygning_fra_tekst(modelltekst + R"(
[[scenario]]
navn = "Tetting"
[scenario.endringer]
infiltrasjon = { n50 = 1.0 }
[[scenario.endringer.vindu]]
navn = "Q*"
slett = true
[[scenario]]
navn = "Feil"
[scenario.endringer.ventilasjon]
type = "mekanisk"
)");
  // The scenario's pattern matches nothing, which does not fail; the windows stay as they were.
  const Bygning s = slaa_sammen_scenario(b, b.scenario[0]);
  EXPECT_EQ(s.infiltrasjon.n50, 1.0);
  EXPECT_EQ(s.vindu, b.vindu);
  try {
    // The second scenario sets an unknown ventilation type, so decoding the merged building fails.
    // The scenario's name is the outer context, and the rejected value appears in the innermost
    // message.
    slaa_sammen_scenario(b, b.scenario[1]);
    FAIL();
  } catch (const felles::Feil& f) {
    EXPECT_EQ(f.kjede[0], "scenarioet «Feil» gir en ugyldig bygningsbeskrivelse");
    EXPECT_NE(f.kjede.back().find("«mekanisk»"), std::string::npos);
  }
}

// A building that cannot be encoded (a name that is not UTF-8) fails before the merge,
// with the context of the operation; the change is not looked at.
TEST(FlettTillegg, KodingsfeilFaarKontekst) {
  Bygning b = bygning_fra_tekst(modelltekst);
  b.bygning.navn = "Hus\xff";
  // Returns the error chain of the call, or an empty list if it does not throw.
  const auto kjede = [](auto&& kall) {
    try {
      kall();
    } catch (const felles::Feil& f) {
      return f.kjede;
    }
    return V{};
  };
  const V tillegg = kjede([&] { flett_tillegg(b, tabell("[bygning]\nadresse = \"A\"\n")); });
  ASSERT_EQ(tillegg.size(), 2u);
  EXPECT_EQ(tillegg[0], "serialiserer den importerte bygningen");
  const modell::Scenario s{"S", std::nullopt, tabell("[infiltrasjon]\nn50 = 1.0\n")};
  const V scenario = kjede([&] { slaa_sammen_scenario(b, s); });
  ASSERT_EQ(scenario.size(), 2u);
  EXPECT_EQ(scenario[0], "serialiserer bygningen for scenario");
}

TEST(Differanse, LikeTrerGirTomTabell) {
  const auto tre = modell::til_tre(bygning_fra_tekst(modelltekst));
  // Identical trees need no change and produce no notes.
  const auto [d, notater] = differanse(tre, tre);
  EXPECT_TRUE(d.empty());
  EXPECT_TRUE(notater.empty());
}

TEST(Differanse, ManglendeNokkelGirNotatOgSlettGirOppforing) {
  Bygning modell = bygning_fra_tekst(modelltekst);
  modell.bygning.adresse = "Gata 1";
  Bygning beskrivelse = bygning_fra_tekst(modelltekst);
  beskrivelse.vindu.erase(beskrivelse.vindu.begin() + 1);  // V2
  // The address exists only in the model, and a supplement cannot remove a key, so it becomes a
  // note. The removed window V2 becomes a deletion entry under its name.
  const auto [d, notater] = differanse(modell::til_tre(modell), modell::til_tre(beskrivelse));
  EXPECT_EQ(notater, (V{"«bygning.adresse» finnes i modellen, men ikke i bygningsbeskrivelsen. "
                        "En tilleggsfil kan ikke fjerne et felt."}));
  EXPECT_EQ(d, tabell("[[vindu]]\nnavn = \"V2\"\nslett = true\n"));

  beskrivelse.vindu.clear();
  // With all windows gone, nothing is written for vindu. A second note, after the address note,
  // says the list exists only in the model.
  const auto [d2, n2] = differanse(modell::til_tre(modell), modell::til_tre(beskrivelse));
  EXPECT_FALSE(d2.contains("vindu"));
  ASSERT_EQ(n2.size(), 2u);
  EXPECT_EQ(n2[1].rfind("«vindu» finnes i modellen", 0), 0u) << n2[1];
}

TEST(Differanse, VarmekildeFaarNavnLikTypen) {
  Bygning modell = bygning_fra_tekst(modelltekst);
  Bygning beskrivelse = modell;
  beskrivelse.oppvarming.kilde[1].andel_rom = 0.3;
  const auto [d, notater] = differanse(modell::til_tre(modell), modell::til_tre(beskrivelse));
  // The source has no navn, so the diff writes its type as navn and keeps only the changed field;
  // merging back then matches it by type.
  EXPECT_EQ(d, tabell("[[oppvarming.kilde]]\nnavn = \"vedovn\"\nandel_rom = 0.3\n"));
}

TEST(Differanse, UnavngitteElementerGisHele) {
  // Arrays with no named entries are given whole when they differ. [1.0] and [1] count as
  // different, a float against an integer.
  const auto [d, n] = differanse(tabell("a = [1, 2]\nb = [1.0]\n"), tabell("a = [1, 3]\nb = [1]\n"));
  EXPECT_EQ(d, tabell("a = [1, 3]\nb = [1]\n"));
  const auto [d2, n2] = differanse(tabell("x = nan\n"), tabell("x = nan\n"));
  EXPECT_TRUE(d2.contains("x"));  // NaN is never equal
}

// differanse then flett gives the description back wherever the merge rules allow.
struct Par {
  const char* navn;
  std::string modell;       // appended to the header
  std::string beskrivelse;  // appended to the header
  // Whether merging the diff into the model gives a tree equal to the description's.
  bool gjenskapes;
};

class DifferanseOgFlett : public testing::TestWithParam<Par> {};

TEST_P(DifferanseOgFlett, GjenskaperBeskrivelsen) {
  const Par& p = GetParam();
  const Bygning modell = bygning_fra_tekst(hode + p.modell);
  const Bygning beskrivelse = bygning_fra_tekst(hode + p.beskrivelse);
  // Builds the diff, writes it and reads it back as a file would be, merges it into the model, and
  // compares the trees. No entry may be left unmatched.
  const auto [d, notater] = differanse(modell::til_tre(modell), modell::til_tre(beskrivelse));
  // The supplement is written and read back as a file would be.
  const toml::table lest = toml::parse(modell::skriv_tre(d));
  EXPECT_EQ(lest, d) << modell::skriv_tre(d);
  const auto [flettet, umatchede] = flett_tillegg(modell, lest);
  EXPECT_TRUE(umatchede.empty());
  EXPECT_EQ(modell::til_tre(flettet) == modell::til_tre(beskrivelse), p.gjenskapes)
      << modell::skriv_tre(d);
}

const std::string vinduer =
    "[[vindu]]\nnavn = \"V1\"\nareal = 1\n[[vindu]]\nnavn = \"V2\"\nareal = 2\n";
// Unnamed sources, matched by type during a merge.
const std::string kilder =
    "[[oppvarming.kilde]]\ntype = \"vedovn\"\nandel_rom = 0.1\n"
    "[[oppvarming.kilde]]\ntype = \"luft_luft_vp\"\nandel_rom = 0.5\n";
// A zone with a nested surface list; names are matched at both levels.
const std::string soner =
    "[[sone]]\nnavn = \"Loft\"\n[[sone.flate]]\nnavn = \"T\"\ntype = \"tak\"\nareal = 80\n";

INSTANTIATE_TEST_SUITE_P(
    Par, DifferanseOgFlett,
    testing::Values(
        Par{"like", vinduer, vinduer, true},
        Par{"ny_verdi", vinduer, "[klima]\nkommune = \"Bergen\"\n" + vinduer, true},
        Par{"endret_vindu", vinduer,
            "[[vindu]]\nnavn = \"V1\"\nareal = 1.5\nu_verdi = 0.8\n[[vindu]]\nnavn = \"V2\"\n"
            "areal = 2\n",
            true},
        Par{"fjernet_vindu", vinduer, "[[vindu]]\nnavn = \"V2\"\nareal = 2\n", true},
        Par{"nytt_vindu", vinduer, vinduer + "[[vindu]]\nnavn = \"V3\"\nareal = 3\n", true},
        Par{"kilde_paa_type", kilder,
            "[[oppvarming.kilde]]\ntype = \"vedovn\"\nandel_rom = 0.2\nlukket = false\n", true},
        Par{"nye_kilder", "", kilder + "[ventilasjon]\ntype = \"balansert\"\n", true},
        Par{"sone_flate", soner,
            "[[sone]]\nnavn = \"Loft\"\nvolum = 40\n[[sone.flate]]\nnavn = \"T\"\ntype = "
            "\"tak\"\nareal = 85\n[[sone.flate]]\nnavn = \"G\"\ntype = \"vegg\"\nareal = 5\n",
            true},
        Par{"solcelle_og_scenario", "",
            "[solcelle]\nareal = 20\n[[scenario]]\nnavn = \"S\"\n[scenario.endringer]\n"
            "infiltrasjon = { n50 = 1 }\n",
            true},
        // A removed key or list cannot be expressed; layers without names are appended.
        Par{"fjernet_nokkel", "[klima]\nkommune = \"Bergen\"\n", "", false},
        Par{"alle_vinduer_fjernet", vinduer, "", false},
        Par{"endrede_lag",
            "[[flate]]\nnavn = \"F\"\ntype = \"vegg\"\nareal = 1\nlag = [{ materiale = \"A\", "
            "tykkelse = 0.1 }]\n",
            "[[flate]]\nnavn = \"F\"\ntype = \"vegg\"\nareal = 1\nlag = [{ materiale = \"B\", "
            "tykkelse = 0.1 }]\n",
            false}),
    [](const testing::TestParamInfo<Par>& i) { return std::string(i.param.navn); });

// The [import] table is decoded into t.import and removed from the remaining value, while other
// tables stay. An empty file gives an empty room list.
TEST(LesTillegg, ImportTasUtOgResterBeholdes) {
  test::TempKatalog dir;
  test::skriv(dir / "p.toml",
              "[import]\nuoppvarmede_rom = [\"Garasje*\", \"Bod\"]\n[ventilasjon]\ntype = "
              "\"balansert\"\n");
  const Tillegg t = les_tillegg(dir / "p.toml");
  EXPECT_EQ(t.import.uoppvarmede_rom, (V{"Garasje*", "Bod"}));
  EXPECT_FALSE(t.verdi.contains("import"));
  EXPECT_TRUE(t.verdi.contains("ventilasjon"));

  test::skriv(dir / "tom.toml", "");
  EXPECT_TRUE(les_tillegg(dir / "tom.toml").import.uoppvarmede_rom.empty());
}

TEST(LesTillegg, Feilkontekster) {
  test::TempKatalog dir;
  const auto kjede = [&](const std::string& navn) {
    try {
      les_tillegg(dir / navn);
    } catch (const felles::Feil& f) {
      return f.kjede;
    }
    return V{};
  };
  const std::string mangler = (dir / "mangler.toml").string();
  // Each failure names its stage and path as the outer context: reading, parsing, or decoding
  // [import]. A wrong key, a wrong element type or a non-table import all share the last context.
  // For a wrong key, the second message gives the key's full path.
  EXPECT_EQ(kjede("mangler.toml").front(), "leser " + mangler);

  test::skriv(dir / "syntaks.toml", "[import\n");
  EXPECT_EQ(kjede("syntaks.toml").front(), "tolker " + (dir / "syntaks.toml").string());

  test::skriv(dir / "ukjent.toml", "[import]\nuoppvarmede = [\"x\"]\n");
  auto k = kjede("ukjent.toml");
  ASSERT_EQ(k.size(), 2u);
  EXPECT_EQ(k[0], "tolker [import] i " + (dir / "ukjent.toml").string());
  EXPECT_NE(k[1].find("«import.uoppvarmede»"), std::string::npos) << k[1];

  test::skriv(dir / "type.toml", "[import]\nuoppvarmede_rom = [1]\n");
  EXPECT_EQ(kjede("type.toml").front(), "tolker [import] i " + (dir / "type.toml").string());
  test::skriv(dir / "ikke_tabell.toml", "import = 3\n");
  EXPECT_EQ(kjede("ikke_tabell.toml").front(),
            "tolker [import] i " + (dir / "ikke_tabell.toml").string());
}

}  // namespace
}  // namespace lumo::inndata
