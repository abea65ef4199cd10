#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "modell/bygning.hpp"
#include "modell/kontroll/klimaskjerm.hpp"
#include "rapport/klimaskjerm_ut.hpp"

namespace lumo::rapport {
namespace {

std::size_t antall(const std::string& tekst, const std::string& del) {
  std::size_t n = 0;
  for (auto p = tekst.find(del); p != std::string::npos; p = tekst.find(del, p + 1)) ++n;
  return n;
}

modell::Bygning hus() {
  return modell::bygning_fra_tekst(R"(
[bygning]
navn = "Hus"
kategori = "smaahus"
byggeaar = 1995
oppvarmet_bra = 150
[[flate]]
navn = "Nord"
type = "vegg"
areal = 48
[[flate]]
navn = "Sør"
type = "vegg"
areal = 42
orientering = 180
[[flate]]
navn = "Tak"
type = "tak"
areal = 80
[[flate]]
navn = "Gulv"
type = "gulv"
areal = 80
mot = "grunn"
[[flate]]
navn = "Mot garasje"
type = "vegg"
areal = 12
orientering = 90
mot = "uoppvarmet"
[[vindu]]
navn = "Sørvinduer"
areal = 2
antall = 4
orientering = 185
[[vindu]]
navn = "Takvindu"
areal = 1
helning = 10
)");
}

TEST(KlimaskjermUt, RoseMedSektorerOgSoyler) {
  const std::string s = klimaskjerm_ut::svg(modell::klimaskjerm(hus()));
  EXPECT_TRUE(s.starts_with(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 760 296")"));
  EXPECT_TRUE(s.ends_with("</svg>"));
  EXPECT_EQ(s.find('\n'), std::string::npos);
  // North: wall only; south: windows inside, wall around them.
  EXPECT_EQ(antall(s, "<path"), 3u);
  EXPECT_EQ(antall(s, R"(fill="#3f6f8f" stroke="#ffffff")"), 1u);
  // The largest sector (south, 50 m²) reaches the outer ring; its total is written at its edge.
  EXPECT_NE(s.find("(ytre ring 50 m², indre 12 m²)</text>"), std::string::npos);
  EXPECT_NE(s.find(">50</text>"), std::string::npos);
  EXPECT_NE(s.find(">48</text>"), std::string::npos);
  // Bars and figures.
  for (const char* tekst : {">Tak</text>", ">Gulv</text>", ">Mot uoppvarmet</text>", ">Takvinduer (i vinduer)</text>",
                            ">150 m²</text>", ">360 m³ (antatt 2,4 m × BRA)</text>", ">N</text>", ">Ø</text>"})
    EXPECT_NE(s.find(tekst), std::string::npos) << tekst;
}

TEST(KlimaskjermUt, TomBeskrivelse) {
  modell::Bygning b = hus();
  b.flate.clear();
  b.vindu.clear();
  const std::string s = klimaskjerm_ut::svg(modell::klimaskjerm(b));
  EXPECT_EQ(antall(s, "<path"), 0u);
  EXPECT_NE(klimaskjerm_ut::tekst(modell::klimaskjerm(b)).find("  (ingen vegger eller vinduer)\n"), std::string::npos);
}

TEST(KlimaskjermUt, Tekst) {
  const std::string t = klimaskjerm_ut::tekst(modell::klimaskjerm(hus()));
  EXPECT_EQ(t,
            "\nKlimaskjermen (den oppvarmede delen):\n"
            "  Retning               Vegg m²   Vindu m²\n"
            "  nord                     48.0        0.0\n"
            "  sør                      42.0        8.0\n"
            "  Sum                      90.0        8.0\n"
            "  Takvinduer                1.0 m²\n"
            "  Tak                      80.0 m²\n"
            "  Gulv                     80.0 m²\n"
            "  Mot uoppvarmet           12.0 m²\n"
            "  Oppvarmet BRA           150.0 m²\n"
            "  Oppvarmet volum         360.0 m³ (antatt 2,4 m × BRA)\n");
}

}  // namespace
}  // namespace lumo::rapport
