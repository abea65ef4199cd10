// The three SVG charts: scales, placement, escaping and well-formed single-line XML.
#include <gtest/gtest.h>

#include "rapport/svg.hpp"
#include "rapportresultat.hpp"
#include "xml_hjelp.hpp"

namespace lumo::rapport {
namespace {

bool har(const std::string& tekst, const std::string& del) { return tekst.find(del) != std::string::npos; }

std::size_t antall(const std::string& tekst, const std::string& del) {
  std::size_t n = 0;
  for (auto pos = tekst.find(del); pos != std::string::npos; pos = tekst.find(del, pos + 1)) ++n;
  return n;
}

TEST(Svg, Skalatopp) {
  const std::pair<double, double> tilfeller[] = {
      {12345, 12500}, {1000, 1000}, {1001, 1250}, {0.3, 0.3},  {7.6, 10},   {2.01, 2.5},
      {760, 1000},    {0, 1},       {-5, 1},      {9.99, 10}, {3001, 4000}, {0.049, 0.05},
  };
  for (const auto& [storst, topp] : tilfeller) EXPECT_DOUBLE_EQ(svg::skalatopp(storst), topp) << storst;
}

TEST(Svg, Escaping) {
  EXPECT_EQ(svg::esc("A & B <C> \"d\" 'e'"), "A &amp; B &lt;C&gt; \"d\" 'e'");
  EXPECT_EQ(svg::esc("&lt;"), "&amp;lt;");
}

TEST(Svg, KarakterstigeMedKarakterD) {
  auto r = test::rapportresultat();
  r.energikarakter.bokstav = std::string("D");
  r.energikarakter.spesifikk_vektet = 160.5;
  r.energikarakter.kategorinavn = "Forretning & kontor";
  const std::string s = svg::karakterstige(r);

  EXPECT_EQ(s.rfind(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 470 240" font-family="sans-serif" font-size="11">)", 0), 0u);
  EXPECT_TRUE(s.ends_with("</svg>"));
  EXPECT_FALSE(har(s, "\n"));
  EXPECT_TRUE(test::velformet_xml(s));
  EXPECT_TRUE(har(s, R"(<text x="0" y="12" fill="#555">Spesifikk vektet levert energi, kWh/(m²·år) — Forretning &amp; kontor</text>)"));
  // The fourth bar (D) is framed and carries the marker; 160.5 rounds to even.
  EXPECT_TRUE(har(s, R"(<rect x="0" y="114.0" width="204.0" height="25.0" rx="3" fill="#f2d21e"/>)"));
  EXPECT_TRUE(har(s, R"(<rect x="-2.5" y="111.5" width="209.0" height="30.0" rx="4" fill="none" stroke="#111" stroke-width="2"/>)"));
  EXPECT_TRUE(har(s, R"(<text x="218.0" y="131.0" font-size="13" font-weight="bold" fill="#111">◀ 160 kWh/(m²·år)</text>)"));
  EXPECT_EQ(antall(s, "stroke=\"#111\""), 1u);
  EXPECT_TRUE(har(s, R"(<text x="12" y="41.0" font-size="15" font-weight="bold" fill="#ffffff">A</text><text x="36" y="40.0" fill="#ffffff">≤ 95</text>)"));
  EXPECT_TRUE(har(s, R"(<rect x="0" y="204.0" width="288.0" height="25.0" rx="3" fill="#cf3030"/>)"));
  EXPECT_TRUE(har(s, R"(<text x="36" y="220.0" fill="#ffffff">over 250</text>)"));
}

TEST(Svg, MaanedsdiagramSkalaOgStolper) {
  kjor::Maanedsverdier m;
  m.maaned = {"jan", "feb", "mar", "apr", "mai", "jun", "jul", "aug", "sep", "okt", "nov", "des"};
  m.romoppvarming[0] = 12000;
  m.varmtvann[0] = 345;  // January totals 12 345 kWh
  m.romoppvarming[1] = 10000;
  m.belysning[11] = 0.4;  // 0.4 kWh a year: too low to draw, and no legend entry
  m.kjoling[2] = 100;
  const std::string s = svg::maanedsdiagram(m);

  EXPECT_EQ(s.rfind(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 760 300" font-family="sans-serif" font-size="10">)", 0), 0u);
  EXPECT_FALSE(har(s, "\n"));
  EXPECT_TRUE(test::velformet_xml(s));
  // Nice scale 12 500 with its grid labels.
  const char* etiketter[][2] = {{"261.5", "0"}, {"201.0", "3125"}, {"140.5", "6250"}, {"80.0", "9375"}, {"19.5", "12500"}};
  for (const auto& [y, tekst] : etiketter) {
    std::string etikett = R"(<text x="52.0" y=")";
    etikett.append(y).append(R"(" text-anchor="end" fill="#555">)").append(tekst).append("</text>");
    EXPECT_TRUE(har(s, etikett)) << tekst;
  }
  EXPECT_TRUE(har(s, R"(<line x1="58" y1="16.0" x2="744.0" y2="16.0" stroke="#d8d8d8" stroke-width="0.7"/>)"));
  EXPECT_TRUE(har(s, R"(<text x="4" y="12" fill="#555">kWh</text><line x1="58" y1="258.0" x2="744.0" y2="258.0" stroke="#444" stroke-width="1"/>)"));
  EXPECT_TRUE(har(s, R"(<rect x="124.3" y="64.4" width="38.9" height="193.6" fill="#8c2f1f"/>)"));
  // January: space heating, then hot water stacked on top.
  EXPECT_TRUE(har(s, R"(<rect x="67.1" y="25.7" width="38.9" height="232.3" fill="#8c2f1f"/><rect x="67.1" y="19.0" width="38.9" height="6.7" fill="#3f6f8f"/>)"));
  EXPECT_TRUE(har(s, R"(<text x="86.6" y="272.0" text-anchor="middle" fill="#444">jan</text>)"));
  EXPECT_TRUE(har(s, R"(<text x="715.4" y="272.0" text-anchor="middle" fill="#444">des</text>)"));
  // Legend: the three series with content, advancing 5.3 per character plus 16.
  EXPECT_TRUE(har(s, R"(<rect x="58.0" y="280.0" width="9" height="9" fill="#8c2f1f"/><text x="71.0" y="288.0" fill="#333">Romoppvarming</text>)"));
  EXPECT_TRUE(har(s, R"(<rect x="142.9" y="280.0" width="9" height="9" fill="#3f6f8f"/><text x="155.9" y="288.0" fill="#333">Varmtvann</text>)"));
  EXPECT_TRUE(har(s, R"(<rect x="206.6" y="280.0" width="9" height="9" fill="#4f8f8f"/><text x="219.6" y="288.0" fill="#333">Kjøling</text>)"));
  EXPECT_FALSE(har(s, "Belysning"));
  EXPECT_FALSE(har(s, "#d8b44a"));
  EXPECT_TRUE(s.ends_with("</text></svg>"));
}

// A small series still gets its segment where it is taller than 0.05 units.
TEST(Svg, LitenSerieTegnesUtenForklaring) {
  kjor::Maanedsverdier m;
  m.belysning[5] = 0.4;
  const std::string s = svg::maanedsdiagram(m);
  // Top 0.4: the month at the top reaches y 16, but the year's 0.4 kWh gets no legend entry.
  EXPECT_TRUE(har(s, R"(<rect x="353.0" y="16.0" width="38.9" height="242.0" fill="#d8b44a"/>)"));
  EXPECT_FALSE(har(s, "Belysning"));
}

TEST(Svg, VarighetskurveUtenOppvarming) {
  motor::Timeserie ts;
  ts.romoppvarming.assign(8760, 0);
  ts.ventilasjonsvarme.assign(8760, 0);
  const std::string s = svg::varighetskurve(ts);
  EXPECT_TRUE(test::velformet_xml(s));
  for (const char* etikett : {">0.0<", ">0.2<", ">0.5<", ">0.8<", ">1.0<"})
    EXPECT_TRUE(har(s, etikett)) << etikett;
  // 2190 points, all on the base line.
  EXPECT_EQ(antall(s, ",258.0"), 2190u);
  EXPECT_TRUE(har(s, R"(<path d="M 58.0,258.0 58.3,258.0 )"));
  EXPECT_TRUE(har(s, R"(<text x="401.0" y="290.0" text-anchor="middle" fill="#555">timer per år</text></svg>)"));
}

TEST(Svg, VarighetskurveSortertOgKortesteSerie) {
  motor::Timeserie ts;
  ts.romoppvarming = {1000, 3000, 2000, 0, 500, 4000, 7000, 100};
  ts.ventilasjonsvarme = {0, 0, 0, 0, 0, 500, 0};  // seven hours: the eighth is left out
  const std::string s = svg::varighetskurve(ts);
  // Largest 7 kW: top 7.5. Points at hours 0 and 4 of the sorted series (7, 4.5, 3, 2, 1, 0.5, 0).
  EXPECT_TRUE(har(s, R"(<path d="M 58.0,32.1 450.0,225.7" fill="none" stroke="#8c2f1f" stroke-width="1.6"/>)"));
  EXPECT_TRUE(har(s, ">7.5</text>"));
  EXPECT_TRUE(har(s, ">1.9</text>"));  // 1.875
  EXPECT_TRUE(har(s, ">3.8</text>"));  // 3.75, a tie, to even
  for (const char* time : {">0<", ">2190<", ">4380<", ">6570<", ">8760<"}) EXPECT_TRUE(har(s, time)) << time;
  EXPECT_TRUE(har(s, R"(<text x="229.5" y="272.0" text-anchor="middle" fill="#444">2190</text>)"));
}

TEST(Svg, FraResultat) {
  const auto r = test::rapportresultat();
  for (const auto& s : {svg::karakterstige(r), svg::maanedsdiagram(r), svg::varighetskurve(r)}) {
    EXPECT_TRUE(test::velformet_xml(s));
    EXPECT_FALSE(har(s, "\n"));
  }
}

}  // namespace
}  // namespace lumo::rapport
