/*
 * Checks the gbXML importer end to end. Small documents built from string helpers go through
 * fra_tekst, and the tests compare the resulting model against hand-worked values: surfaces in
 * flate, openings in vindu, building data, and the notes in merknader. Errors are read from the
 * felles::Feil message chain. The path through les and the byte decoder dekod is tested with
 * temporary files in several encodings. A second group runs the importer on real exports from the
 * shared data folder, checking totals against precomputed figures and feeding truncated and
 * mutated copies through dekod and fra_tekst.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "felles/feil.hpp"
#include "felles/fil.hpp"
#include "felles/tekst.hpp"
#include "hjelp.hpp"
#include "inndata/gbxml.hpp"

namespace lumo::inndata::gbxml {
namespace {

using modell::FlateType;
using modell::Masseklasse;
using modell::Mot;

// Expected as the last note wherever a test below checks the full list or its final entry; it is
// present even when nothing else is noted.
const std::string til_slutt =
    "gbXML beskriver ikke varmekilder, ventilasjon, lekkasjetall eller kommune. Fyll inn "
    "[ventilasjon], [infiltrasjon], [oppvarming] og [klima] før beregning.";

// A gbXML document with one space of 100 m² and the given surfaces and definitions.
std::string dokument(const std::string& innhold, const std::string& rot = "<gbXML lengthUnit=\"Meters\">") {
  // The default root gives lengthUnit Meters, so no length-unit note appears, and the Space
  // supplies 100 m² and 300 m³, so no missing-area note either. The innhold string lands inside
  // Campus after the Building, where surfaces and definitions go.
  return "<?xml version=\"1.0\"?>\n" + rot +
         "<Campus><Building buildingType=\"Office\"><Name>Kontor</Name>"
         "<Space id=\"r1\"><Name>Rom</Name><Area>100</Area><Volume>300</Volume></Space></Building>" +
         innhold + "</Campus></gbXML>";
}

// std::to_string writes six decimals, so rektangel(1, 2) gives Width 1.000000 and Height 2.000000,
// which the reader must parse as plain decimals.
std::string rektangel(double b, double h) {
  return "<RectangularGeometry><Width>" + std::to_string(b) + "</Width><Height>" + std::to_string(h) +
         "</Height></RectangularGeometry>";
}

// Returns the error chain of a failed import, or an empty vector when fra_tekst succeeds; callers
// that index [0] or call at(0) rely on the import failing.
std::vector<std::string> feil_fra(const std::string& tekst) {
  try {
    fra_tekst(tekst, "Hus");
  } catch (const felles::Feil& f) {
    return f.kjede;
  }
  return {};
}

// The local name is what follows the last colon, so any number of prefixes is stripped.
TEST(Gbxml, LokaltNavn) {
  EXPECT_EQ(lokalt_navn("Surface"), "Surface");
  EXPECT_EQ(lokalt_navn("gbxml:Surface"), "Surface");
  EXPECT_EQ(lokalt_navn("a:b:Surface"), "Surface");
  // A trailing colon leaves an empty local name rather than the whole string.
  EXPECT_EQ(lokalt_navn("Surface:"), "");
  // A bad byte inside the dropped prefix vanishes with it, while a bad byte in the kept part is
  // replaced by the listed three-byte sequence instead of being passed through.
  EXPECT_EQ(lokalt_navn("x\xFF:y"), "y");
  EXPECT_EQ(lokalt_navn("\xFFy"), "\xEF\xBF\xBDy");
}

// A 10 m² wall with a 2 m² window; a window that fills its wall; the construction's
// U-value, the window type's values, and the surface's own name.
TEST(Gbxml, VeggMedVindu) {
  // Surface s1 is 5 × 2 = 10 m² gross with a 1 × 2 window. Surface s2 is 2 × 1 = 2 m², with a 2 m²
  // opening given only by Area.
  const auto inn = fra_tekst(dokument(
      "<Surface id=\"s1\" surfaceType=\"ExteriorWall\" constructionIdRef=\"k1\"><Name>Sørvegg</Name>"
      "<RectangularGeometry><Azimuth>180</Azimuth><Tilt>90</Tilt><Width>5</Width><Height>2</Height>"
      "</RectangularGeometry>"
      "<Opening id=\"o1\" openingType=\"OperableWindow\" windowTypeIdRef=\"w1\">" + rektangel(1, 2) +
      "</Opening></Surface>"
      "<Surface id=\"s2\" surfaceType=\"ExteriorWall\"><RectangularGeometry><Azimuth>90</Azimuth>"
      "<Width>2</Width><Height>1</Height></RectangularGeometry>"
      "<Opening id=\"o2\" openingType=\"FixedSkylight\"><Area>2</Area></Opening></Surface>"
      "<Construction id=\"k1\"><U-value unit=\"WPerSquareMeterK\">0.22</U-value><Name>Bindingsverk</Name></Construction>"
      "<WindowType id=\"w1\"><Name>Trelags</Name><U-value>0.8</U-value><SolarHeatGainCoeff>0.5</SolarHeatGainCoeff></WindowType>"),
                             "Hus");
  const auto& b = inn.bygning;
  EXPECT_EQ(b.bygning.navn, "Kontor");
  EXPECT_EQ(b.bygning.kategori, modell::Kategori::Kontorbygg);
  EXPECT_EQ(b.bygning.oppvarmet_bra, 100);
  EXPECT_EQ(b.bygning.oppvarmet_volum, 300);
  // The document gives no year, and the test expects the importer to fill in 2020.
  EXPECT_EQ(b.bygning.byggeaar, 2020);
  EXPECT_EQ(b.bygning.beskrivelse, "Importert fra gbXML");
  ASSERT_EQ(b.flate.size(), 1u);
  const auto& f = b.flate[0];
  EXPECT_EQ(f.navn, "Sørvegg");
  EXPECT_EQ(f.type, FlateType::vegg);
  EXPECT_EQ(f.mot, Mot::ute);
  // Net area: 10 m² gross minus the 2 m² window gives 8.
  EXPECT_EQ(f.areal, 8);
  EXPECT_EQ(f.orientering, 180);
  EXPECT_EQ(f.helning, 90);
  // The U-value comes from construction k1 through constructionIdRef; k1 lists no layers, and
  // masseklasse is expected empty.
  EXPECT_EQ(f.u_verdi, 0.22);
  EXPECT_FALSE(f.masseklasse);
  EXPECT_EQ(f.kommentar, "Bindingsverk");
  ASSERT_EQ(b.vindu.size(), 2u);
  // The window takes its name, U-value and g-value from window type w1, and its orientation 180
  // from the parent wall's Azimuth.
  EXPECT_EQ(b.vindu[0].navn, "Trelags");
  EXPECT_EQ(b.vindu[0].areal, 2);
  EXPECT_EQ(b.vindu[0].u_verdi, 0.8);
  EXPECT_EQ(b.vindu[0].g_verdi, 0.5);
  EXPECT_EQ(b.vindu[0].orientering, 180);
  EXPECT_FALSE(b.vindu[0].dor);
  // The comment names the parent surface by its Name; s2 below has none and is named by its id.
  EXPECT_EQ(b.vindu[0].kommentar, "fra gbXML, flate Sørvegg");
  // The second wall is all window: only the window is kept, with the wall's azimuth.
  EXPECT_EQ(b.vindu[1].navn, "o2");
  EXPECT_EQ(b.vindu[1].orientering, 90);
  // Although s2 gives no Tilt, its opening is expected to have a tilt of 90.
  EXPECT_EQ(b.vindu[1].helning, 90);
  // The opening o2 has neither a window type nor a construction, so no U-value is found; its name
  // also falls back to the id.
  EXPECT_FALSE(b.vindu[1].u_verdi);
  EXPECT_FALSE(b.vindu[1].dor);
  EXPECT_EQ(b.vindu[1].kommentar, "fra gbXML, flate s2");
  // Only two notes appear: o2's missing U-value and the closing note. The window o1 gets its
  // U-value from w1 and s1 from k1, so neither is noted.
  EXPECT_EQ(inn.merknader, (std::vector<std::string>{
                               "Åpningen «o2» mangler U-verdi i gbXML; verdien utledes av byggeåret.",
                               til_slutt}));
}

TEST(Gbxml, PrefiksGirSammeResultat) {
  const std::string uten = dokument(
      "<Surface id=\"s1\" surfaceType=\"Roof\" constructionIdRef=\"k\"><PlanarGeometry><PolyLoop>"
      "<CartesianPoint><Coordinate>0</Coordinate><Coordinate>0</Coordinate><Coordinate>3</Coordinate></CartesianPoint>"
      "<CartesianPoint><Coordinate>3</Coordinate><Coordinate>0</Coordinate><Coordinate>3</Coordinate></CartesianPoint>"
      "<CartesianPoint><Coordinate>3</Coordinate><Coordinate>4</Coordinate><Coordinate>3</Coordinate></CartesianPoint>"
      "<CartesianPoint><Coordinate>0</Coordinate><Coordinate>4</Coordinate><Coordinate>3</Coordinate></CartesianPoint>"
      "</PolyLoop></PlanarGeometry></Surface>"
      "<Construction id=\"k\"><LayerId layerIdRef=\"l\"/></Construction><Layer id=\"l\"><MaterialId materialIdRef=\"m\"/></Layer>"
      "<Material id=\"m\"><Thickness>0.2</Thickness><Conductivity>0.04</Conductivity></Material>");
  std::string med;
  // Builds the prefixed copy byte by byte, inserting g: after each '<' that opens or closes an
  // element; attributes keep their plain names.
  for (std::size_t i = 0; i < uten.size(); ++i) {
    med += uten[i];
    // '<?' starts the XML declaration, which must stay unprefixed. For a closing tag the '/' is
    // copied first, so the result is </g:Name rather than <g:/Name. Self-closing tags such as
    // <LayerId .../> start with a letter and are prefixed like any opening tag.
    if (uten[i] == '<' && i + 1 < uten.size() && uten[i + 1] != '?') {
      if (uten[i + 1] == '/') med += uten[++i];
      med += "g:";
    }
  }
  // 8 is the length of "<g:gbXML"; binding g to the gbXML namespace on the root keeps the prefixed
  // copy well-formed.
  med.replace(med.find("<g:gbXML"), 8, "<g:gbXML xmlns:g=\"http://www.gbxml.org/schema\"");
  // Guards the rewrite itself, printing the copy if no prefixed Surface appears.
  ASSERT_NE(med.find("<g:Surface id"), std::string::npos) << med;
  // Equal models and identical notes show that the prefix changes nothing.
  const auto a = fra_tekst(uten, "Hus"), b = fra_tekst(med, "Hus");
  EXPECT_EQ(a.bygning, b.bygning);
  EXPECT_EQ(a.merknader, b.merknader);
  // The polygon gives the area: a 3 m × 4 m roof; one layer of 0.2 m at 0.04 W/(mK).
  ASSERT_EQ(a.bygning.flate.size(), 1u);
  // The corners (0,0), (3,0), (3,4) and (0,4), all at z = 3, enclose 3 × 4 = 12 m²; because the
  // height is the same throughout, the tilt is 0.
  EXPECT_DOUBLE_EQ(a.bygning.flate[0].areal, 12);
  EXPECT_EQ(a.bygning.flate[0].helning, 0);
  EXPECT_EQ(a.bygning.flate[0].mot, Mot::ute);
  // The construction has no U-value of its own, so it comes from the layers. The expected value
  // adds 0.17 to 0.2 / 0.04 = 5, giving 1 / 5.17.
  EXPECT_NEAR(*a.bygning.flate[0].u_verdi, 1 / 5.17, 1e-15);
}

// Each point becomes one CartesianPoint with std::to_string's six-decimal Coordinates. The point
// order is kept because it fixes which way the computed normal points.
std::string polygon(const std::vector<std::array<double, 3>>& punkter) {
  std::string ut = "<PlanarGeometry><PolyLoop>";
  for (const auto& p : punkter) {
    ut += "<CartesianPoint>";
    for (double k : p) ut += "<Coordinate>" + std::to_string(k) + "</Coordinate>";
    ut += "</CartesianPoint>";
  }
  return ut + "</PolyLoop></PlanarGeometry>";
}

// Without Azimuth and Tilt the direction comes from the polygon's outward normal (points
// counter-clockwise seen from outside); given values win.
TEST(Gbxml, RetningFraPolygon) {
  // Worked normals, from the cross product of the first two edges. For sor, edges (4,0,0) and
  // (0,0,3) give (0,−12,0), pointing to −y, which the expectations read as south. For ost the
  // normal points to +x, east, and for gulv, (0,0,−20) points straight down.
  const auto inn = fra_tekst(dokument(
      "<Surface id=\"sor\" surfaceType=\"ExteriorWall\">" + polygon({{0, 0, 0}, {4, 0, 0}, {4, 0, 3}, {0, 0, 3}}) +
      "<Opening id=\"v\"><Area>2</Area></Opening></Surface>"
      "<Surface id=\"ost\" surfaceType=\"ExteriorWall\">" + polygon({{4, 0, 0}, {4, 5, 0}, {4, 5, 3}, {4, 0, 3}}) +
      "</Surface>"
      "<Surface id=\"gulv\" surfaceType=\"RaisedFloor\">" + polygon({{0, 0, 0}, {0, 5, 0}, {4, 5, 0}, {4, 0, 0}}) +
      "</Surface>"
      "<Surface id=\"tak\" surfaceType=\"Roof\">" + polygon({{0, 0, 3}, {4, 0, 3}, {4, 5, 5}, {0, 5, 5}}) +
      "</Surface>"
      "<Surface id=\"gitt\" surfaceType=\"ExteriorWall\"><RectangularGeometry><Azimuth>270</Azimuth>"
      "</RectangularGeometry>" + polygon({{0, 0, 0}, {4, 0, 0}, {4, 0, 3}, {0, 0, 3}}) + "</Surface>"),
                             "Hus");
  const auto& f = inn.bygning.flate;
  ASSERT_EQ(f.size(), 5u);
  EXPECT_EQ(f[0].orientering, 180);
  EXPECT_EQ(f[0].helning, 90);
  // Gross 4 × 3 = 12 m² minus the 2 m² opening v gives 10.
  EXPECT_DOUBLE_EQ(f[0].areal, 10);
  EXPECT_EQ(f[1].orientering, 90);
  EXPECT_EQ(f[2].orientering, 0);
  // A downward normal gives a tilt of 180. It has no horizontal part, and the orientation is
  // expected to be 0.
  EXPECT_EQ(f[2].helning, 180);
  EXPECT_EQ(f[3].orientering, 180);  // slopes down to the south
  // The roof rises 2 m (z from 3 to 5) over 5 m in y, and its normal (0,−8,20) leans south and up.
  // atan(0.4) is about 21.80°, so the exact match with 21.8 means the tilt is stored rounded to
  // one decimal.
  EXPECT_EQ(f[3].helning, 21.8);  // atan(2 / 5)
  EXPECT_EQ(f[4].orientering, 270);  // the file's own azimuth
  EXPECT_EQ(f[4].helning, 90);  // tilt from the polygon
  ASSERT_EQ(inn.bygning.vindu.size(), 1u);
  // The opening inherits the 180 computed for its polygon-only wall.
  EXPECT_EQ(inn.bygning.vindu[0].orientering, 180);
}

// κ = Σ thickness × density × specific heat gives the thermal mass class.
TEST(Gbxml, Masseklasser) {
  // Each case is one layer thickness at 2400 kg/m³ and 1000 J/(kgK), so κ = thickness × 2 400 000
  // J/(m²K).
  const struct {
    double tykkelse;
    std::optional<Masseklasse> klasse;
  } tilfeller[] = {
      {0.2, Masseklasse::svaert_tung},  // concrete: 480 000 J/(m²K)
      {0.0260, Masseklasse::svaert_lett}, {0.02605, Masseklasse::lett}, {0.0385, Masseklasse::lett},
      {0.03855, Masseklasse::middels},    {0.059, Masseklasse::middels},  {0.0594, Masseklasse::tung},
      {0.0885, Masseklasse::tung},        {0.08855, Masseklasse::svaert_tung}, {0, std::nullopt},
  };
  // Pairs of cases bracket each class boundary. The thickness 0.0260 gives 62 400 (svaert_lett)
  // and 0.02605 gives 62 520 (lett). Likewise 0.0385 and 0.03855 give 92 400 and 92 520, 0.059 and
  // 0.0594 give 141 600 and 142 560, and 0.0885 and 0.08855 give 212 400 and 212 520. A zero
  // thickness makes κ = 0 and no class at all.
  for (const auto& t : tilfeller) {
    const auto inn = fra_tekst(dokument(
        "<Surface id=\"g\" surfaceType=\"SlabOnGrade\" constructionIdRef=\"k\"><Area>10</Area></Surface>"
        "<Construction id=\"k\"><U-value>0.15</U-value><LayerId layerIdRef=\"l\"/></Construction>"
        "<Layer id=\"l\"><MaterialId materialIdRef=\"betong\"/></Layer><Material id=\"betong\"><Thickness>" +
        std::to_string(t.tykkelse) +
        "</Thickness><Density>2400</Density><SpecificHeat>1000</SpecificHeat><Conductivity>2.5</Conductivity></Material>"),
                               "Hus");
    ASSERT_EQ(inn.bygning.flate.size(), 1u);
    EXPECT_EQ(inn.bygning.flate[0].masseklasse, t.klasse) << t.tykkelse;
    EXPECT_EQ(inn.bygning.flate[0].u_verdi, 0.15);  // its own U-value wins over the layers
    // SlabOnGrade maps to a floor against ground with a tilt of 180.
    EXPECT_EQ(inn.bygning.flate[0].type, FlateType::gulv);
    EXPECT_EQ(inn.bygning.flate[0].mot, Mot::grunn);
    EXPECT_EQ(inn.bygning.flate[0].helning, 180);
  }
}

// Each value of a material, construction or window type is read in the unit its own
// attribute names (the reference files give some thicknesses in feet), so the layer
// resistance, κ and the U-values come out in SI units.
TEST(Gbxml, VerdienesEgneEnheter) {
  // Each argument starts with either ">" or an attribute list ending in ">", so one lambda builds
  // both the unitless and the unit-tagged elements.
  const auto materiale = [](const std::string& tykkelse, const std::string& ledningsevne,
                            const std::string& tetthet, const std::string& varme) {
    return "<Material id=\"m\"><Thickness" + tykkelse + "</Thickness><Conductivity" + ledningsevne +
           "</Conductivity><Density" + tetthet + "</Density><SpecificHeat" + varme + "</SpecificHeat></Material>";
  };
  const std::string si = materiale(">0.2", ">0.04", ">500", ">1000");
  const double u_si = 1 / (0.17 + 0.2 / 0.04);  // κ = 100 000: middels
  const struct {
    std::string innhold;
    double u;
    Masseklasse klasse;
  } tilfeller[] = {
      {si, u_si, Masseklasse::middels},
      {materiale(" unit=\"Meters\">0.2", " unit=\"WPerMeterK\">0.04", " unit=\"KgPerCubicM\">500",
                 " unit=\"JPerKgK\">1000"), u_si, Masseklasse::middels},
      {materiale(" unit=\"Millimeters\">200", ">0.04", ">500", ">1000"), u_si, Masseklasse::middels},
      {materiale(" unit=\"Centimeters\">20", ">0.04", ">500", ">1000"), u_si, Masseklasse::middels},
      {materiale(" unit=\"Feet\">0.6667", ">0.04", ">500", ">1000"), 1 / (0.17 + 0.6667 * 0.3048 / 0.04),
       Masseklasse::middels},
      {materiale(" unit=\"Inches\">8", ">0.04", ">500", ">1000"), 1 / (0.17 + 8 * 0.0254 / 0.04),
       Masseklasse::middels},
      {materiale(" unit=\"Ukjent\">0.2", ">0.04", ">500", ">1000"), u_si, Masseklasse::middels},
      {materiale(">0.2", " unit=\"BtuPerHourFtF\">0.04", " unit=\"LbsPerCubicFt\">1",
                 " unit=\"BTUPerLbF\">0.2"), 1 / (0.17 + 0.2 / (0.04 * 1.730734666)), Masseklasse::svaert_lett},
      {materiale(">0.2", " unit=\"WPerCmC\">0.04", ">500", ">1000"), 1 / (0.17 + 0.2 / 4), Masseklasse::middels},
      {"<Material id=\"m\"><R-value unit=\"HrSquareFtFPerBTU\">10</R-value></Material>",
       1 / (0.17 + 10 * 0.1761101838), Masseklasse::middels},
  };
  // All cases use the same one-layer wall. In feet, 0.6667 × 0.3048 ≈ 0.2032 m, and 8 inches ×
  // 0.0254 = 0.2032 m. An unknown unit name is read as metres. WPerCmC turns 0.04 into 4 W/(mK),
  // so 0.2 / 4 = 0.05. In the IP case, conductivity is scaled by 1.730734666, and the density and
  // specific heat are small enough that κ falls to svaert_lett. An IP R-value is multiplied by
  // 0.1761101838.
  for (const auto& t : tilfeller) {
    const auto inn = fra_tekst(dokument(
        "<Surface id=\"v\" surfaceType=\"ExteriorWall\" constructionIdRef=\"k\"><Area>10</Area></Surface>"
        "<Construction id=\"k\"><LayerId layerIdRef=\"l\"/></Construction>"
        "<Layer id=\"l\"><MaterialId materialIdRef=\"m\"/></Layer>" + t.innhold),
                               "Hus");
    SCOPED_TRACE(t.innhold);
    ASSERT_EQ(inn.bygning.flate.size(), 1u);
    EXPECT_NEAR(*inn.bygning.flate[0].u_verdi, t.u, 1e-12);
    // A material given only by an R-value has no density or specific heat, so its mass class is
    // not checked.
    if (t.innhold.find("R-value") == std::string::npos)
      EXPECT_EQ(inn.bygning.flate[0].masseklasse, t.klasse);
  }
  // U-values given in IP units, of a construction and of a window type.
  const auto inn = fra_tekst(dokument(
      "<Surface id=\"v\" surfaceType=\"ExteriorWall\" constructionIdRef=\"k\"><Area>10</Area>"
      "<Opening id=\"o\" windowTypeIdRef=\"w\"><Area>2</Area></Opening></Surface>"
      "<Construction id=\"k\"><U-value unit=\"BtuPerHourSquareFtF\">0.05</U-value></Construction>"
      "<WindowType id=\"w\"><U-value unit=\"BtuPerHourSquareFtF\">0.3</U-value></WindowType>"),
                             "Hus");
  ASSERT_EQ(inn.bygning.flate.size(), 1u);
  // The construction's and the window type's IP U-values are both scaled by 5.678263337 to
  // W/(m²K).
  EXPECT_NEAR(*inn.bygning.flate[0].u_verdi, 0.05 * 5.678263337, 1e-12);
  EXPECT_NEAR(*inn.bygning.vindu[0].u_verdi, 0.3 * 5.678263337, 1e-12);
}

TEST(Gbxml, UtelatteFlaterOgDorer) {
  // With no Building and no Space, the name falls back to the second argument "Fil", the category
  // to Smaahus and BRA to 0 with a note, while the volume stays empty.
  const auto inn = fra_tekst(
      "<gbXML><Campus>"
      "<Surface id=\"i\" surfaceType=\"InteriorWall\"><Area>10</Area>"
      "<Opening id=\"id\" openingType=\"NonSlidingDoor\"><Area>2</Area></Opening></Surface>"
      "<Surface id=\"sk\" surfaceType=\"Shade\"><Area>10</Area></Surface>"
      "<Surface id=\"v\" surfaceType=\"UndergroundWall\"><Area>10</Area>"
      "<Opening id=\"d\" openingType=\"NonSlidingDoor\"><Area>2</Area></Opening>"
      "<Opening id=\"w\" openingType=\"OperableWindow\"><Area>1</Area></Opening></Surface>"
      "<Surface id=\"u\" surfaceType=\"UndergroundCeiling\"><Area>5</Area></Surface>"
      "</Campus></gbXML>",
      "Fil");
  const auto& b = inn.bygning;
  EXPECT_EQ(b.bygning.navn, "Fil");
  EXPECT_EQ(b.bygning.kategori, modell::Kategori::Smaahus);
  EXPECT_EQ(b.bygning.oppvarmet_bra, 0);
  EXPECT_FALSE(b.bygning.oppvarmet_volum);
  // The InteriorWall and Shade surfaces are dropped, and so is the door on the interior wall,
  // leaving v, u and the two openings of v.
  ASSERT_EQ(b.flate.size(), 2u);
  EXPECT_EQ(b.flate[0].mot, Mot::grunn);
  // The UndergroundWall v is 10 m² minus the 2 m² door and the 1 m² window, leaving 7, against
  // ground.
  EXPECT_EQ(b.flate[0].areal, 7);
  EXPECT_EQ(b.flate[1].type, FlateType::tak);
  // UndergroundCeiling becomes a roof facing unheated space.
  EXPECT_EQ(b.flate[1].mot, Mot::uoppvarmet);
  ASSERT_EQ(b.vindu.size(), 2u);
  EXPECT_TRUE(b.vindu[0].dor);
  EXPECT_FALSE(b.vindu[1].dor);
  // The note order here is: missing area, then each opening without a U-value, then each surface
  // without a U-value or layers, then the count of dropped surfaces, then the closing note.
  EXPECT_EQ(inn.merknader,
            (std::vector<std::string>{
                "gbXML-filen oppgir ikke romareal. Oppvarmet BRA er satt til 0 og må fylles inn.",
                "Åpningen «d» mangler U-verdi i gbXML; verdien utledes av byggeåret.",
                "Åpningen «w» mangler U-verdi i gbXML; verdien utledes av byggeåret.",
                "Flaten «v» mangler U-verdi og lagoppbygging i gbXML; verdien utledes av byggeår.",
                "Flaten «u» mangler U-verdi og lagoppbygging i gbXML; verdien utledes av byggeår.",
                "2 innvendige flater og skyggeflater er utelatt; bare klimaskjermen regnes med.", til_slutt}));
}

// Revit lists the solar heat gain coefficient at 0°, 40° … 80° and then without an angle;
// values for oblique sun are never the g-value, whatever their order.
TEST(Gbxml, GVerdiVedSkraaSol) {
  // Builds one SolarHeatGainCoeff; a null angle omits the solarIncidentAngle attribute.
  const auto g = [](double v, const char* vinkel) {
    return std::string("<SolarHeatGainCoeff unit=\"Fraction\"") +
           (vinkel ? std::string(" solarIncidentAngle=\"") + vinkel + "\"" : "") + ">" + std::to_string(v) +
           "</SolarHeatGainCoeff>";
  };
  const struct {
    std::string koeffisienter;
    std::optional<double> g;
  } tilfeller[] = {
      {g(0.86, "0") + g(0.84, "40") + g(0.42, "80") + g(0.78, nullptr), 0.78},
      {g(0.78, nullptr) + g(0.86, "0") + g(0.84, "40") + g(0.42, "80"), 0.86},
      {g(0.78, nullptr) + g(0.42, "80"), 0.78},
      {g(0.5, "0.0"), 0.5},
      {g(0.42, "80"), std::nullopt},
      {"", std::nullopt},
  };
  // The cases show the rule. Only coefficients with no angle or an angle of 0 count, and among
  // those the last one in the file wins: 0.78 after 0.86 in the first case, 0.86 after 0.78 in the
  // second. The angle "0.0" counts as 0 numerically. An 80° value alone, or no coefficient at all,
  // leaves g empty.
  for (const auto& t : tilfeller) {
    const auto inn = fra_tekst(dokument(
        "<Surface id=\"s\" surfaceType=\"ExteriorWall\"><Area>10</Area>"
        "<Opening id=\"o\" windowTypeIdRef=\"w\"><Area>2</Area></Opening></Surface>"
        "<WindowType id=\"w\"><U-value>0.8</U-value>" + t.koeffisienter + "</WindowType>"),
        "Hus");
    SCOPED_TRACE(t.koeffisienter);
    ASSERT_EQ(inn.bygning.vindu.size(), 1u);
    EXPECT_EQ(inn.bygning.vindu[0].g_verdi, t.g);
  }
}

// Exporters give a door a construction instead of a window type; its U-value is read
// from the construction (given or from its layers). A window type's U-value comes first.
TEST(Gbxml, AapningensUVerdi) {
  // The cases cover a direct U-value on the construction, and a layered construction giving 1 /
  // (0.17 + 0.05 / 0.1) = 1 / 0.67. A window type's U-value beats the construction, while a window
  // type without one falls back to the construction. An unknown construction id, or no reference
  // at all, leaves u_verdi empty.
  const struct {
    std::string attributter;
    std::optional<double> u;
  } tilfeller[] = {
      {"constructionIdRef=\"k\"", 1.5},
      {"constructionIdRef=\"lag\"", 1 / (0.17 + 0.05 / 0.1)},
      {"constructionIdRef=\"k\" windowTypeIdRef=\"w\"", 0.8},
      {"constructionIdRef=\"k\" windowTypeIdRef=\"uten_u\"", 1.5},
      {"constructionIdRef=\"ukjent\"", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& t : tilfeller) {
    const auto inn = fra_tekst(dokument(
        "<Surface id=\"s\" surfaceType=\"ExteriorWall\"><Area>10</Area>"
        "<Opening id=\"d\" openingType=\"NonSlidingDoor\" " + t.attributter + "><Area>2</Area></Opening></Surface>"
        "<Construction id=\"k\"><U-value>1.5</U-value></Construction>"
        "<Construction id=\"lag\"><LayerId layerIdRef=\"l\"/></Construction><Layer id=\"l\"><MaterialId materialIdRef=\"m\"/></Layer>"
        "<Material id=\"m\"><Thickness>0.05</Thickness><Conductivity>0.1</Conductivity></Material>"
        "<WindowType id=\"w\"><U-value>0.8</U-value></WindowType><WindowType id=\"uten_u\"><Name>Dør</Name></WindowType>"),
        "Hus");
    SCOPED_TRACE(t.attributter);
    ASSERT_EQ(inn.bygning.vindu.size(), 1u);
    EXPECT_EQ(inn.bygning.vindu[0].u_verdi, t.u);
    const bool merknad = std::find(inn.merknader.begin(), inn.merknader.end(),
                                   "Åpningen «d» mangler U-verdi i gbXML; verdien utledes av byggeåret.") !=
                         inn.merknader.end();
    // The missing-U-value note appears exactly when no U-value was found.
    EXPECT_EQ(merknad, !t.u);
  }
}

TEST(Gbxml, KategoriOgLengdeenhet) {
  // The mapping is case-sensitive: "office" falls back to Smaahus, just like an unlisted type such
  // as Warehouse.
  const struct {
    std::string type;
    modell::Kategori kategori;
  } typer[] = {{"MultiFamily", modell::Kategori::Boligblokk}, {"LowRiseApartment", modell::Kategori::Boligblokk},
               {"Office", modell::Kategori::Kontorbygg},      {"SchoolOrUniversity", modell::Kategori::Skolebygg},
               {"office", modell::Kategori::Smaahus},         {"Warehouse", modell::Kategori::Smaahus}};
  for (const auto& t : typer) {
    // A Feet root with a lone Building puts the length-unit note ahead of every other note.
    const auto inn = fra_tekst("<gbXML lengthUnit=\"Feet\"><Campus><Building buildingType=\"" + t.type +
                                   "\"/></Campus></gbXML>",
                               "Hus");
    EXPECT_EQ(inn.bygning.bygning.kategori, t.kategori) << t.type;
    EXPECT_EQ(inn.merknader.front(),
              "gbXML-filen oppgir lengder i «Feet» (lengthUnit). lumo regner ikke om geometrien, men leser "
              "lengder som meter, arealer som m² og volumer som m³: kontroller arealene, volumene og verdiene som ikke oppgir sin egen enhet.");
  }
  // With metres and a Space area, an empty document yields only the closing note.
  EXPECT_EQ(fra_tekst(dokument(""), "Hus").merknader, std::vector<std::string>{til_slutt});
}

// Numbers that do not parse count as 0 where a value is stored and are skipped as
// coordinates; entities of the file's own are not expanded.
TEST(Gbxml, TallOgTekst) {
  // The internal DTD defines e, but &e; in the surface Area is not expanded, so that Area does not
  // parse.
  const auto inn = fra_tekst(
      "<?xml version=\"1.0\"?><!DOCTYPE gbXML [<!ENTITY e \"12\">]>"
      "<gbXML><Campus><Building><Name>  A &amp; B\n</Name><Space><Area>1e999</Area></Space>"
      "<Space><Area> 40 </Area></Space></Building>"
      "<Surface id=\"s\" surfaceType=\"Roof\"><Area>&e;</Area><Width>2</Width><Height>x</Height>"
      "<PlanarGeometry><CartesianPoint><Coordinate>0</Coordinate><Coordinate>nei</Coordinate>"
      "<Coordinate>0</Coordinate><Coordinate>0</Coordinate></CartesianPoint>"
      "<CartesianPoint><Coordinate>2</Coordinate><Coordinate>0</Coordinate><Coordinate>0</Coordinate></CartesianPoint>"
      "<CartesianPoint><Coordinate>2</Coordinate><Coordinate>3</Coordinate><Coordinate><![CDATA[0]]></Coordinate>"
      "</CartesianPoint><CartesianPoint><Coordinate>0</Coordinate><Coordinate>3</Coordinate>"
      "<Coordinate>0</Coordinate></CartesianPoint></PlanarGeometry></Surface></Campus></gbXML>",
      "Hus");
  // Whitespace around the name is trimmed and &amp; becomes &.
  EXPECT_EQ(inn.bygning.bygning.navn, "A & B");
  // 1e999 overflows and counts as 0, so the two spaces sum to 0 + 40 = 40 m².
  EXPECT_EQ(inn.bygning.bygning.oppvarmet_bra, 40);
  ASSERT_EQ(inn.bygning.flate.size(), 1u);
  // Area unreadable, height unreadable: the three full points make a triangle of 3 m².
  EXPECT_DOUBLE_EQ(inn.bygning.flate[0].areal, 3);
}

TEST(Gbxml, UgyldigXml) {
  // Empty, blank, unclosed, truncated and non-XML inputs, a duplicate attribute and an undefined
  // entity each give exactly one message with the fixed prefix.
  for (const std::string tekst : {"", "   ", "<gbXML><Campus></gbXML>", "<gbXML>", "ikke xml",
                                  "<gbXML a=\"1\" a=\"2\"/>", "<gbXML>&ukjent;</gbXML>"}) {
    const auto kjede = feil_fra(tekst);
    ASSERT_EQ(kjede.size(), 1u) << tekst;
    EXPECT_EQ(kjede[0].rfind("gbXML er ikke gyldig XML: ", 0), 0u) << kjede[0];
  }
  // The message carries the line of the mismatched closing tag, 3, followed by the parser's own
  // text.
  EXPECT_EQ(feil_fra("<gbXML>\n<Campus>\n</gbXML>")[0],
            "gbXML er ikke gyldig XML: linje 3: Opening and ending tag mismatch: Campus line 2 and gbXML");
}

TEST(Gbxml, Tegnkoding) {
  const std::string xml = dokument("<Surface id=\"Øst\" surfaceType=\"Roof\"><Area>9</Area></Surface>");
  // Re-encodes UTF-8 as UTF-16 code units via felles::tegn, turning code points from 0x10000
  // upward into a surrogate pair. The flag stor picks big-endian byte order; otherwise the order
  // is little-endian.
  auto utf16 = [](const std::string& s, bool stor) {
    std::string ut;
    for (char32_t c : felles::tegn(s)) {
      auto enhet = [&](char16_t e) {
        ut += static_cast<char>(stor ? e >> 8 : e & 0xFF);
        ut += static_cast<char>(stor ? e & 0xFF : e >> 8);
      };
      if (c >= 0x10000) {
        enhet(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
        enhet(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
      } else {
        enhet(static_cast<char16_t>(c));
      }
    }
    return ut;
  };
  // Swaps the first line for a declaration naming UTF-16, keeping everything from the first
  // newline on.
  const std::string med_erklaering = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + xml.substr(xml.find('\n'));
  const std::string emoji = "<gbXML><Campus><Building><Name>Hus 🏠</Name></Building></Campus></gbXML>";
  // The emoji needs a surrogate pair, so decoding it behind a leading FF FE mark must rebuild the
  // exact UTF-8 text.
  EXPECT_EQ(dekod(utf16(emoji, false).insert(0, "\xFF\xFE")), emoji);
  test::TempKatalog tmp;
  // The files cover UTF-8 with and without its mark, UTF-16 in both byte orders with a mark, and
  // little-endian UTF-16 with only the declaration; each must give the surface name Øst.
  const std::pair<std::string, std::string> filer[] = {
      {"utf8.xml", xml},
      {"utf8-bom.xml", "\xEF\xBB\xBF" + xml},
      {"utf16le.xml", "\xFF\xFE" + utf16(med_erklaering, false)},
      {"utf16be.xml", "\xFE\xFF" + utf16(med_erklaering, true)},
      {"utf16-uten-bom.xml", utf16(med_erklaering, false)},
  };
  for (const auto& [navn, innhold] : filer) {
    test::skriv(tmp / navn, innhold);
    const auto inn = les(tmp / navn);
    ASSERT_EQ(inn.bygning.flate.size(), 1u) << navn;
    EXPECT_EQ(inn.bygning.flate[0].navn, "Øst") << navn;
  }
  // Other encodings are refused while reading.
  for (const std::string& innhold :
       {std::string("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><gbXML><Campus><Building><Name>\xD8st</Name>"
                    "</Building></Campus></gbXML>"),
        "\xFF\xFE" + utf16(xml, false).substr(1), std::string("\xFF\xFE\x00\xD8<\x00", 6)}) {
    // Three inputs are refused: a declared ISO-8859-1 file, a little-endian file shifted by one
    // byte after its mark, and a mark followed by an unpaired surrogate unit. Each must fail with
    // the reading step naming the file first in the chain.
    test::skriv(tmp / "feil.xml", innhold);
    try {
      les(tmp / "feil.xml");
      // Reaching this line means the file was accepted, which fails the test.
      ADD_FAILURE();
    } catch (const felles::Feil& f) {
      EXPECT_EQ(f.kjede.front(), "leser " + (tmp / "feil.xml").string());
    }
  }
}

// An external entity is never read; an entity bomb and a huge text node fail cleanly.
TEST(Gbxml, FiendtligeFiler) {
  test::TempKatalog tmp;
  test::skriv(tmp / "hemmelig.txt", "HEMMELIG");
  // Three external references: a general entity to a local file, one to a network address, and a
  // parameter entity %dtd used inside the DTD.
  const std::string xxe =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE gbXML [\n<!ENTITY fil SYSTEM \"file://" + (tmp / "hemmelig.txt").string() +
      "\">\n<!ENTITY nett SYSTEM \"http://127.0.0.1:9/x\">\n<!ENTITY % dtd SYSTEM \"file://" +
      (tmp / "hemmelig.txt").string() + "\">\n%dtd;\n]>\n<gbXML><Campus><Building><Name>&fil;</Name>"
      "<Space><Area>50</Area></Space></Building><Surface id=\"s\" surfaceType=\"Roof\"><Name>&nett;</Name>"
      "<Area>20</Area></Surface></Campus></gbXML>";
  const auto inn = fra_tekst(xxe, "Hus");
  // &fil; yields nothing, so the building name falls back to "Hus" and the surface name to its id
  // s. The Space area of 50 shows that the rest of the file was still read.
  EXPECT_EQ(inn.bygning.bygning.navn, "Hus");
  ASSERT_EQ(inn.bygning.flate.size(), 1u);
  EXPECT_EQ(inn.bygning.flate[0].navn, "s");
  EXPECT_EQ(inn.bygning.bygning.oppvarmet_bra, 50);

  std::string stor = "<gbXML><Campus><Building><Name>";
  // An 11 000 000-character name must be rejected with the invalid-XML prefix rather than
  // accepted.
  stor.append(11'000'000, 'x');
  stor += "</Name></Building></Campus></gbXML>";
  EXPECT_EQ(feil_fra(stor).at(0).rfind("gbXML er ikke gyldig XML: ", 0), 0u);

  // The bomb runs in a child process with its address space capped at 512 MB.
  std::string bombe = "<?xml version=\"1.0\"?>\n<!DOCTYPE gbXML [\n<!ENTITY l0 \"lol\">\n";
  // Ten levels of ten references each: l10 expands to 10^10 copies of "lol", or 3 × 10^10
  // characters.
  for (int i = 1; i <= 10; ++i) {
    bombe += "<!ENTITY l" + std::to_string(i) + " \"";
    for (int j = 0; j < 10; ++j) bombe += "&l" + std::to_string(i - 1) + ";";
    bombe += "\">\n";
  }
  bombe += "]>\n<gbXML><Campus><Building><Name>&l10;</Name></Building></Campus></gbXML>";
  // Only the child parses the bomb, so running out of memory or time ends the child, not the test
  // process.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // 512u << 20 is 536 870 912 bytes, used as both the soft and the hard limit; alarm(20) ends a
    // run that hangs with SIGALRM.
    rlimit grense{512u << 20, 512u << 20};
    ::setrlimit(RLIMIT_AS, &grense);
    ::alarm(20);
    // Exit codes: 0 for an invalid-XML error, 2 for another Feil message, 3 for any other
    // exception, 4 if the bomb imported. _exit skips the atexit handlers and stream flushing the
    // child inherited.
    try {
      fra_tekst(bombe, "Hus");
    } catch (const felles::Feil& f) {
      ::_exit(f.kjede.front().rfind("gbXML er ikke gyldig XML: ", 0) == 0 ? 0 : 2);
    } catch (...) {
      ::_exit(3);
    }
    ::_exit(4);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A signal, such as the alarm, fails here and reports its number.
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// ---- The real exports in the shared data folder.

struct Forventet {
  // Holds the expected figures for one file: counts, summed areas in m², summed U × area for
  // surfaces and openings, BRA, volume, and mass class counts indexed by the enum's value.
  const char* fil;
  std::size_t flater, vinduer, dorer, utelatt, flater_uten_u, aapninger_uten_u;
  double flateareal, vindusareal, ua_flater, ua_vinduer, bra, volum;
  std::array<std::size_t, 5> masseklasser;  // svaert_lett … svaert_tung
  const char* navn;
  modell::Kategori kategori;
  const char* lengdeenhet;  // "" for metres
};

// Computed from the files by a separate script that reads the XML with another parser.
const Forventet eksempler[] = {
    {"ExerciseFacility_Older.xml", 42, 9, 0, 19, 42, 9, 6261336.0, 31104.0, 0.0, 0.0, 18000.0, 184800.0,
     {0, 0, 0, 0, 0}, "ExerciseFacility_Older", modell::Kategori::Kontorbygg, "Inches"},
    {"Urban_House_MEP.xml", 93, 15, 8, 152, 14, 2, 13901.001190976496, 370.35416666670733,
     8767.882261923865, 923.247, 6212.3558889999995, 67526.72887, {0, 0, 0, 4, 75}, "bldg-1",
     modell::Kategori::Boligblokk, "Feet"},
    {"gbXMLStandard_Single_Family_Residential_2016.xml", 121, 60, 0, 116, 0, 0, 546.3652821545005,
     216.95947421100018, 152.77946526282815, 504.062180478843, 263.83829000000003, 912.3491699999998,
     {61, 59, 0, 0, 1}, "SingleFamily(S/4A)", modell::Kategori::Smaahus, ""},
    {"gbXMLStandard_Test_Model_2016.xml", 73, 17, 3, 0, 0, 0, 16233.1533307676, 309.8999404337,
     15279.444395037937, 1122.0999407844365, 5893.77796, 78558.72002, {0, 0, 0, 1, 72}, "Office (S/4C)",
     modell::Kategori::Kontorbygg, "Feet"},
    {"openstudio_test_case_1.xml", 16, 0, 0, 3, 0, 0, 567.4945159703801, 0.0, 494.3761759675755, 0.0,
     215.16344100000003, 644.9444980000001, {0, 2, 2, 2, 10}, "Building 1", modell::Kategori::Smaahus, ""},
};

// Returns an empty path when no shared data folder is known, which the tests treat as a reason to
// skip.
std::filesystem::path eksempelmappe() {
  const auto delt = test::delt_data();
  return delt.empty() ? delt : delt / "gbxml";
}

TEST(GbxmlEksempler, InnholdetStemmerMedFilene) {
  const auto mappe = eksempelmappe();
  if (mappe.empty() || !std::filesystem::is_directory(mappe)) GTEST_SKIP() << "ingen delt gbXML-mappe";
  for (const auto& e : eksempler) {
    SCOPED_TRACE(e.fil);
    const auto inn = les(mappe / e.fil);
    const auto& b = inn.bygning;
    EXPECT_EQ(b.flate.size(), e.flater);
    EXPECT_EQ(b.vindu.size(), e.vinduer);
    // Rebuilds the totals from the model: areas are summed, U × area is summed only where a
    // U-value exists, and entries without one are counted.
    double flateareal = 0, vindusareal = 0, ua_flater = 0, ua_vinduer = 0;
    std::size_t uten_u = 0, dorer = 0, vinduer_uten_u = 0;
    std::array<std::size_t, 5> klasser{};
    for (const auto& f : b.flate) {
      flateareal += f.areal;
      if (f.u_verdi) ua_flater += *f.u_verdi * f.areal;
      else ++uten_u;
      // The class counts are indexed by the enum's underlying value, so it must run 0 to 4 in the
      // order svaert_lett … svaert_tung.
      if (f.masseklasse) ++klasser[static_cast<std::size_t>(*f.masseklasse)];
    }
    for (const auto& v : b.vindu) {
      vindusareal += v.areal;
      if (v.u_verdi) ua_vinduer += *v.u_verdi * v.areal;
      else ++vinduer_uten_u;
      dorer += v.dor;
    }
    // The tolerance is relative, 1e-9 of the expected value; where the expected value is 0, the
    // sum must be exactly 0.
    EXPECT_NEAR(flateareal, e.flateareal, 1e-9 * e.flateareal);
    EXPECT_NEAR(vindusareal, e.vindusareal, 1e-9 * e.vindusareal);
    EXPECT_NEAR(ua_flater, e.ua_flater, 1e-9 * e.ua_flater);
    EXPECT_NEAR(ua_vinduer, e.ua_vinduer, 1e-9 * e.ua_vinduer);
    EXPECT_NEAR(b.bygning.oppvarmet_bra, e.bra, 1e-9 * e.bra);
    ASSERT_TRUE(b.bygning.oppvarmet_volum);
    EXPECT_NEAR(*b.bygning.oppvarmet_volum, e.volum, 1e-9 * e.volum);
    EXPECT_EQ(uten_u, e.flater_uten_u);
    EXPECT_EQ(vinduer_uten_u, e.aapninger_uten_u);
    EXPECT_EQ(dorer, e.dorer);
    EXPECT_EQ(klasser, e.masseklasser);
    EXPECT_EQ(b.bygning.navn, e.navn);
    EXPECT_EQ(b.bygning.kategori, e.kategori);
    // Notes: the unit, one per missing U-value, the left-out count, the closing one.
    const std::size_t ventet = (*e.lengdeenhet != 0) + e.flater_uten_u + e.aapninger_uten_u +
                               (e.utelatt > 0) + 1;
    // For Urban_House_MEP.xml: 1 unit note + 14 + 2 missing U-values + 1 left-out note + 1 closing
    // note = 19.
    EXPECT_EQ(inn.merknader.size(), ventet);
    if (*e.lengdeenhet != 0) {
      EXPECT_NE(inn.merknader.front().find(std::string("«") + e.lengdeenhet + "»"), std::string::npos);
    }
    if (e.utelatt > 0) {
      // end()[-2] is the next-to-last note, which comes just before the closing one.
      EXPECT_EQ(inn.merknader.end()[-2].rfind(std::to_string(e.utelatt) + " innvendige flater", 0), 0u);
    }
    EXPECT_EQ(inn.merknader.back(), til_slutt);
  }
}

// Truncated and byte-mutated copies never crash or hang the reader: each one either
// imports or fails with a clear error.
TEST(GbxmlEksempler, AvkortedeOgMuterteKopier) {
  const auto mappe = eksempelmappe();
  if (mappe.empty() || !std::filesystem::is_directory(mappe)) GTEST_SKIP() << "ingen delt gbXML-mappe";
  // A fixed seed produces the same 250 copies per file on every run.
  std::mt19937_64 tilfeldig(20261213);
  const char* innsatt[] = {"<", ">", "&", "&amp;", "]]>", "<!--", "\"", "</Surface>", "<Opening>",
                           "<!DOCTYPE x [<!ENTITY a \"&a;\">]>", "\xFF", "\0", "&#0;", "&#x110000;"};
  for (const auto& e : eksempler) {
    SCOPED_TRACE(e.fil);
    const std::string original = felles::les_fil(mappe / e.fil);
    std::size_t importert = 0, avvist = 0;
    for (int n = 0; n < 250; ++n) {
      std::string kopi = original;
      // Draws a position in [0, size − 1] of the current copy, so it is recomputed after every
      // insert. The edit loop checks that the copy is non-empty before each draw.
      const auto pos = [&] { return std::uniform_int_distribution<std::size_t>(0, kopi.size() - 1)(tilfeldig); };
      // An even n truncates at a random point, keeping a strictly shorter prefix. An odd n makes 1
      // + n % 7 edits: every third edit inserts a fragment from innsatt, and the others overwrite
      // one byte with a random value.
      if (n % 2 == 0) {
        kopi.resize(pos());
      } else {
        for (int k = 0, antall = 1 + n % 7; k < antall && !kopi.empty(); ++k) {
          if (k % 3 == 2)
            kopi.insert(pos(), innsatt[tilfeldig() % std::size(innsatt)]);
          else
            kopi[pos()] = static_cast<char>(tilfeldig());
        }
      }
      try {
        // dekod runs inside the try, so an encoding error counts as a rejection just like a parse
        // error.
        const auto inn = fra_tekst(dekod(std::move(kopi)), "Hus");
        // An accepted copy must still produce at least one note.
        EXPECT_FALSE(inn.merknader.empty());
        ++importert;
      } catch (const felles::Feil& f) {
        EXPECT_FALSE(f.kjede.front().empty());
        ++avvist;
      }
    }
    // At least one copy per file must be rejected, showing that the mutations do reach the error
    // path.
    EXPECT_GT(avvist, 0u);
  }
}

}  // namespace
}  // namespace lumo::inndata::gbxml
