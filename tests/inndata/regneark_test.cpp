/*
 * Tests the spreadsheet import: cell text becomes numbers, the header line picks the field
 * separator, and each data row becomes a surface, a window or door, or building data, by its first
 * field. Rows the import cannot use leave notes instead of failing. Broken CSV and files that are
 * not UTF-8 raise felles::Feil with a chain of context messages. A fuzz test checks that truncated
 * or altered input either fails with a message or gives a building that survives a TOML round
 * trip.
 */
#include <gtest/gtest.h>

#include <random>

#include "felles/feil.hpp"
#include "hjelp.hpp"
#include "inndata/regneark.hpp"
#include "modell/toml_bygning.hpp"

namespace lumo::inndata::regneark {
namespace {

using modell::FlateType;
using modell::Kategori;
using modell::Mot;

// Expected as the very last note of every successful import; later tests append it to their
// expected lists or check it with back().
const std::string fyll_inn =
    "Fyll inn [ventilasjon], [infiltrasjon], [oppvarming], [tappevann] og [klima] før beregning.";

// A decimal comma and surrounding blanks are accepted, but trailing units or several commas give
// no number. NaN is checked on its own line because NaN never compares equal.
TEST(Regneark, Tall) {
  const struct {
    std::optional<std::string_view> celle;
    std::optional<double> tall;
  } tilfeller[] = {
      {std::nullopt, std::nullopt}, {"", std::nullopt},      {"  ", std::nullopt},
      {"12,5", 12.5},               {" 12.5 ", 12.5},        {"-3", -3.0},
      {"1e3", 1000.0},              {"12 m2", std::nullopt}, {"1,2,3", std::nullopt},
      {"abc", std::nullopt},        {"inf", INFINITY},
  };
  // The streamed text labels the failing case, with "(ingen)" for the absent cell.
  for (const auto& t : tilfeller) EXPECT_EQ(tall(t.celle), t.tall) << (t.celle ? *t.celle : "(ingen)");
  EXPECT_TRUE(std::isnan(*tall("nan")));
}

// Semicolons and commas are counted on the first non-blank line. In the third case "a;b,c,d;e" has
// two of each, so the tie gives a comma. Text with no content line also gives a comma.
TEST(Regneark, Skilletegn) {
  EXPECT_EQ(skilletegn("a;b;c\n"), ';');
  EXPECT_EQ(skilletegn("a,b;c\n"), ',');  // a tie is a comma
  EXPECT_EQ(skilletegn("\r\n  \na;b,c,d;e\n"), ',');
  EXPECT_EQ(skilletegn("\n\n  \n"), ',');
  EXPECT_EQ(skilletegn("\n x;y;z\r\nvegg,a,1"), ';');
}

TEST(Regneark, DesimalkommaOgSemikolon) {
  // Fields are read by position, not by header name, so the row may be longer than the header:
  // areal, U-value, orientation, an empty tilt, then where the surface faces.
  const auto inn = fra_tekst("type;navn;areal\nvegg;Vegg;12,5;0,2;180;;grunnen\n", "Hus");
  ASSERT_EQ(inn.bygning.flate.size(), 1u);
  const auto& f = inn.bygning.flate[0];
  EXPECT_EQ(f.areal, 12.5);
  EXPECT_EQ(f.u_verdi, 0.2);
  EXPECT_EQ(f.orientering, 180);
  EXPECT_FALSE(f.helning);
  EXPECT_EQ(f.mot, Mot::grunn);
  EXPECT_EQ(f.masseplassering, modell::Masseplassering::fordelt);

  // With commas as separators a decimal comma must be quoted.
  const auto komma = fra_tekst("type,navn,areal\nvegg,Vegg,\"12,5\",0.2\ntak,Tak,12,5\n", "Hus");
  ASSERT_EQ(komma.bygning.flate.size(), 2u);
  EXPECT_EQ(komma.bygning.flate[0].areal, 12.5);
  EXPECT_EQ(komma.bygning.flate[1].areal, 12);
  EXPECT_EQ(komma.bygning.flate[1].u_verdi, 5);
}

// The header decides the separator, whatever the data lines use.
TEST(Regneark, OverskriftenAvgjorSkilletegnet) {
  // The header has two semicolons and three commas, so the separator is a comma. The whole
  // semicolon row becomes one unknown type, shown lowercased, and row numbers count the header as
  // row 1.
  const auto inn = fra_tekst("a;b;c,d,e,f\nvegg;Vegg;10\ntak,Tak,20\n", "Hus");
  ASSERT_EQ(inn.bygning.flate.size(), 1u);
  EXPECT_EQ(inn.bygning.flate[0].navn, "Tak");
  EXPECT_EQ(inn.merknader[0], "Ukjent radtype «vegg;vegg;10» på rad 2.");
}

TEST(Regneark, RadtyperOgMeldinger) {
  // Row types are trimmed and case-insensitive, and "dør" and "dor" both mean a door. A row with
  // an empty type is dropped without a note. Missing areal or U-value skips the row with a note.
  // The two floors sum to 40 + 30.5 = 70.5 m², which becomes the heated area, shown rounded as 70
  // in the note. Name, year 2020, category and description come from defaults.
  const auto inn = fra_tekst(
      "type;navn\n"
      " VEGG ;A;10\n"
      "Vegg;;11;;;;Loft\n"
      "vegg;C;12 m2\n"
      ";ignorert;1\n"
      "Dør;D;2;1,1\n"
      "DOR;E;2;1,0;90;;;;2\n"
      "vindu;F;1,5;0,8;180;45;;0,5\n"
      "vindu;G;1,5\n"
      "vindu;H;;1\n"
      "trapp;I;3\n"
      "gulv;Gulv 1;40;;;;kjeller\n"
      "gulv;Gulv 2;30,5;0,1;;;grunn\n",
      "Hus");
  const auto& b = inn.bygning;
  ASSERT_EQ(b.flate.size(), 4u);
  EXPECT_EQ(b.flate[0].navn, "A");
  EXPECT_EQ(b.flate[1].navn, "uten navn");
  EXPECT_EQ(b.flate[1].mot, Mot::uoppvarmet);
  EXPECT_EQ(b.flate[2].type, FlateType::gulv);
  ASSERT_EQ(b.vindu.size(), 3u);
  EXPECT_TRUE(b.vindu[0].dor);
  EXPECT_TRUE(b.vindu[1].dor);
  EXPECT_EQ(b.vindu[1].antall, 2);
  EXPECT_EQ(b.vindu[1].orientering, 90);
  EXPECT_FALSE(b.vindu[2].dor);
  EXPECT_EQ(b.vindu[2].helning, 45);
  EXPECT_EQ(b.vindu[2].g_verdi, 0.5);
  // A door row with no tilt or count gets tilt 90 and count 1.
  EXPECT_EQ(b.vindu[0].helning, 90);
  EXPECT_EQ(b.vindu[0].antall, 1);
  EXPECT_EQ(b.bygning.navn, "Hus");
  EXPECT_EQ(b.bygning.byggeaar, 2020);
  EXPECT_EQ(b.bygning.kategori, Kategori::Smaahus);
  EXPECT_EQ(b.bygning.oppvarmet_bra, 70.5);
  EXPECT_EQ(b.bygning.beskrivelse, "Importert fra regneark");
  EXPECT_EQ(inn.merknader, (std::vector<std::string>{
                               "Raden «C» mangler areal og er hoppet over.",
                               "Raden «G» mangler U-verdi og er hoppet over.",
                               "Raden «H» mangler areal og er hoppet over.",
                               "Ukjent radtype «trapp» på rad 11.",
                               "Regnearket mangler en bygning-rad med oppvarmet BRA; satt til 70 m² av "
                               "gulvarealet.",
                               fyll_inn}));
}

// Notes of one kind name the first twenty rows and count the rest.
TEST(Regneark, MangeLikeMerknaderSamles) {
  // Rows: header 1, floor 2, the 25 walls 3–27, the three unknown rows 28–30.
  std::string tekst = "type;navn\ngulv;G;50\n";
  for (int i = 0; i < 25; ++i) tekst += "vegg;V" + std::to_string(i) + ";x\n";
  for (int i = 0; i < 3; ++i) tekst += "trapp;T;1\n";
  const auto inn = fra_tekst(tekst, "Hus");
  // Twenty named wall notes, one summary for the other 25 − 20 = 5, three unknown-row notes, the
  // heated-area note and the closing note. The summary comes after the unknown-row notes.
  ASSERT_EQ(inn.merknader.size(), 20u + 1 + 3 + 2);
  EXPECT_EQ(inn.merknader[0], "Raden «V0» mangler areal og er hoppet over.");
  EXPECT_EQ(inn.merknader[19], "Raden «V19» mangler areal og er hoppet over.");
  EXPECT_EQ(inn.merknader[20], "Ukjent radtype «trapp» på rad 28.");
  EXPECT_EQ(inn.merknader[23], "5 rader til mangler areal og er hoppet over.");
}

TEST(Regneark, Bygningsrad) {
  const struct {
    std::string rad;
    int32_t aar;
    Kategori kategori;
    std::vector<std::string> merknader;
  } tilfeller[] = {
      {"bygning;Hus;150;;;;Småhus;1985,0", 1985, Kategori::Smaahus, {}},
      {"bygning;Hus;150;;;;kontor;19x5", 2020, Kategori::Kontorbygg, {}},
      {"bygning;Hus;150;;;;LEILIGHET;-1e12", INT32_MIN, Kategori::Boligblokk, {}},
      {"bygning;Hus;150;;;;sykehus;1999.9", 1999, Kategori::Smaahus,
       {"Ukjent bygningskategori «sykehus»; bruker småhus."}},
      {"bygning;Hus;150;;;;;nan", 0, Kategori::Smaahus, {}},
  };
  for (const auto& t : tilfeller) {
    // The header only fixes the separator. The name "Fil" is overridden by the building row.
    const auto inn = fra_tekst("x;y\nvegg;V;1\n" + t.rad + "\n", "Fil");
    EXPECT_EQ(inn.bygning.bygning.navn, "Hus") << t.rad;
    EXPECT_EQ(inn.bygning.bygning.oppvarmet_bra, 150) << t.rad;
    EXPECT_EQ(inn.bygning.bygning.byggeaar, t.aar) << t.rad;
    EXPECT_EQ(inn.bygning.bygning.kategori, t.kategori) << t.rad;
    auto ventet = t.merknader;
    ventet.push_back(fyll_inn);
    EXPECT_EQ(inn.merknader, ventet) << t.rad;
  }
  // A later building row overrides field by field; an empty category keeps the earlier.
  const auto inn = fra_tekst("x;y\nvegg;V;1\nbygning;A;100;;;;skole;1970\nbygning;B;;;;;;1980\n", "Fil");
  EXPECT_EQ(inn.bygning.bygning.navn, "B");
  EXPECT_EQ(inn.bygning.bygning.kategori, Kategori::Skolebygg);
  EXPECT_EQ(inn.bygning.bygning.byggeaar, 1980);
  EXPECT_EQ(inn.bygning.bygning.oppvarmet_bra, 0);  // then set from the floors, with the note
  // rfind with position 0 checks that the first note starts with this text.
  EXPECT_EQ(inn.merknader.front().rfind("Regnearket mangler en bygning-rad", 0), 0u);
}

TEST(Regneark, Feil) {
  // Returns the error chain, or an empty list when the import does not throw.
  const auto melding = [](const std::string& tekst) -> std::vector<std::string> {
    try {
      fra_tekst(tekst, "Hus");
    } catch (const felles::Feil& f) {
      return f.kjede;
    }
    return {};
  };
  const std::string ingen_flater =
      "regnearket inneholder ingen flater (rader som begynner med vegg, tak eller gulv)";
  EXPECT_EQ(melding("type;navn\nvindu;V;1;1\n"), std::vector<std::string>{ingen_flater});
  EXPECT_EQ(melding(""), std::vector<std::string>{ingen_flater});
  // The chain puts the record context first and the CSV reader's message second. The record number
  // (3) and the physical line (4) differ because the blank line is not counted as a record.
  const auto sitat = melding("type;navn\nvegg;V;1\n\nvegg;\"V\"x;2\n");
  ASSERT_EQ(sitat.size(), 2u);
  EXPECT_EQ(sitat[0], "rad 3");  // the empty line is no record
  EXPECT_EQ(sitat[1], "CSV-feil på linje 4: tegn etter avsluttende anførselstegn");
  EXPECT_EQ(melding("type;navn\nvegg;\"V;1\n").front(), "rad 2");
}

TEST(Regneark, LesFraFil) {
  test::TempKatalog tmp;
  // A UTF-8 byte order mark and CRLF line ends are accepted, and the building is named after the
  // file stem.
  test::skriv(tmp / "Kontor A.csv", "\xEF\xBB\xBFtype;navn\r\nvegg;V;10\r\n");
  const auto inn = les(tmp / "Kontor A.csv");
  EXPECT_EQ(inn.bygning.bygning.navn, "Kontor A");
  // The byte in the name is not valid UTF-8. The failure carries "leser" plus the path as its
  // outer context.
  test::skriv(tmp / "latin1.csv", "type;navn\nvegg;S\xF8r;10\n");
  try {
    les(tmp / "latin1.csv");
    FAIL();
  } catch (const felles::Feil& f) {
    EXPECT_EQ(f.kjede.front(), "leser " + (tmp / "latin1.csv").string());
  }
  EXPECT_THROW(les(tmp / "mangler.csv"), felles::Feil);
}

// Truncated and altered copies either import or fail with a message; never a crash.
TEST(Regneark, AvkortedeOgMuterteKopier) {
  const std::string original =
      "type;navn;areal;u\nbygning;\"Hus; A\";120;;;;kontor;1985\nvegg;\"V \"\"1\"\"\";10,5;0,2;180\n"
      "tak;T;60;0,15\ngulv;G;60;;;;grunn\nvindu;V;2;0,8;180;;;0,5;2\ndør;D;2;1\n";
  // A fixed seed keeps the 500 cases the same on every run.
  std::mt19937 tilfeldig(7);
  const char tegn[] = {';', ',', '"', '\n', '\r', ' ', 'x', '1', '\0', '\xFF'};
  for (int n = 0; n < 500; ++n) {
    std::string kopi = original;
    // Even cases cut the text to a random length below its full size. Odd cases overwrite n % 5 +
    // 1 random bytes with separators, quotes, line breaks, a blank, a letter, a digit, NUL or
    // 0xFF.
    if (n % 2 == 0) kopi.resize(tilfeldig() % kopi.size());
    else
      for (int k = 0; k <= n % 5; ++k) kopi[tilfeldig() % kopi.size()] = tegn[tilfeldig() % sizeof tegn];
    try {
      auto inn = fra_tekst(kopi, "Hus");
      EXPECT_FALSE(inn.bygning.flate.empty());
      EXPECT_EQ(inn.merknader.back(), fyll_inn);
      // What the import command would write reads back as the same building.
      utelat_ulesbare(inn);
      sjekk_bygningsdata(inn.bygning);
      EXPECT_EQ(modell::bygning_fra_tekst(modell::skriv_toml(inn.bygning)), inn.bygning);
    } catch (const felles::Feil& f) {
      EXPECT_FALSE(f.kjede.front().empty());
    }
  }
}

}  // namespace
}  // namespace lumo::inndata::regneark
