#include <gtest/gtest.h>

#include "felles/csv.hpp"
#include "felles/feil.hpp"
#include "felles/tekst.hpp"

namespace lumo::felles {
namespace {

TEST(Csv, SiteringCrlfOgTommeLinjer) {
  const auto rader = les_csv("a,b,c\r\n\"x,1\",\"si \"\"hei\"\"\",\r\n\r\n\"to\nlinjer\",2,3");
  ASSERT_EQ(rader.size(), 3u);
  EXPECT_EQ(rader[1], (CsvRad{"x,1", "si \"hei\"", ""}));
  EXPECT_EQ(rader[2], (CsvRad{"to\nlinjer", "2", "3"}));
}

TEST(Csv, EnsligCrAvslutterLinjen) {
  const auto rader = les_csv("a,b\r1,2\r\r3,4\r");
  ASSERT_EQ(rader.size(), 3u);
  EXPECT_EQ(rader[1], (CsvRad{"1", "2"}));
  EXPECT_EQ(rader[2], (CsvRad{"3", "4"}));
  EXPECT_EQ(les_csv("a,\"x\ry\"\r")[0], (CsvRad{"a", "x\ry"}));  // kept inside quotes
}

TEST(Csv, UlikRadlengdeNavngirLinjen) {
  try {
    les_csv("a,b\n1,2\n1,2,3\n");
    FAIL();
  } catch (const Feil& f) {
    EXPECT_EQ(f.kjede.front(), "CSV-feil på linje 3: 3 felt, forventet 2");
  }
  EXPECT_EQ(les_csv("a;b\n1\n", ';', false).size(), 2u);
}

TEST(Csv, UlukketSitatErFeil) { EXPECT_THROW(les_csv("a,\"b\n"), Feil); }

// Blanks around a quoted field are layout; text beside the quotes is an error.
TEST(Csv, BlankeRundtSitat) {
  EXPECT_EQ(les_csv("a; \"b;c\" ;d", ';')[0], (CsvRad{"a", "b;c", "d"}));
  EXPECT_THROW(les_csv("a,x\"b\""), Feil);
  EXPECT_THROW(les_csv("a,\"b\"x"), Feil);
  // Record by record: after a bad record the reader goes on with the next line.
  CsvLeser l{"a,\"b\"x,c\n1,2\n"};
  EXPECT_THROW(neste_rad(l), Feil);
  EXPECT_EQ(neste_rad(l), (CsvRad{"1", "2"}));
  EXPECT_EQ(l.radlinje, 2u);
  EXPECT_EQ(neste_rad(l), std::nullopt);
}

TEST(Csv, FeltSiteresBareNaarDetTrengs) {
  EXPECT_EQ(csv_felt("enkel"), "enkel");
  EXPECT_EQ(csv_felt("a,b"), "\"a,b\"");
  EXPECT_EQ(csv_felt("si \"x\""), "\"si \"\"x\"\"\"");
  EXPECT_EQ(csv_felt("a;b", ';'), "\"a;b\"");
}

TEST(Tekst, StoreOgSmaaBokstaverEtterUnicode) {
  EXPECT_EQ(til_smaa("ÆØÅ Straße"), "æøå straße");
  EXPECT_EQ(til_store("straße æøå"), "STRASSE ÆØÅ");
}

TEST(Tekst, TegnklasserOgTrim) {
  EXPECT_TRUE(er_bokstav(U'ø'));
  EXPECT_FALSE(er_bokstav(U'7'));
  EXPECT_TRUE(er_alfanumerisk(U'7'));
  EXPECT_TRUE(er_alfanumerisk(U'²'));
  EXPECT_FALSE(er_alfanumerisk(U'-'));
  EXPECT_TRUE(er_mellomrom(U'\u00A0'));
  EXPECT_EQ(trim("\u00A0 Tromsø \t"), "Tromsø");
  EXPECT_EQ(trim("   "), "");
}

TEST(Tekst, Utf8OgLatin1) {
  EXPECT_TRUE(gyldig_utf8("Tromsø"));
  EXPECT_FALSE(gyldig_utf8("Troms\xF8"));
  EXPECT_EQ(latin1_til_utf8("Troms\xF8"), "Tromsø");
  EXPECT_EQ(utf8(tegn("Bø i Vesterålen")), "Bø i Vesterålen");
  EXPECT_EQ(antall_tegn("Bø"), 2u);
}

}  // namespace
}  // namespace lumo::felles
