// Generated gbXML inputs that once took far more time or memory than their size, or
// read numbers wrongly, and the plain large inputs whose memory must stay linear. The
// fuzz regression test replays every one; the benchmarks time each family at two sizes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace lumo::fuzz::gbxml_bomber {

inline std::string hode(const std::string& doctype = {}) {
  return "<?xml version=\"1.0\"?>\n" + doctype +
         "<gbXML lengthUnit=\"Meters\" areaUnit=\"SquareMeters\" volumeUnit=\"CubicMeters\"><Campus>"
         "<Building buildingType=\"Office\"><Name>Bombe</Name><Space id=\"r1\"><Area>1000</Area>"
         "<Volume>3000</Volume></Space></Building>";
}

inline std::string hale() {
  return "<Construction id=\"k\"><U-value unit=\"WPerSquareMeterK\">0.2</U-value></Construction></Campus></gbXML>\n";
}

inline std::string polygon(std::size_t i) {
  const std::string x = std::to_string(i), x1 = std::to_string(i + 1);
  std::string ut = "<PlanarGeometry><PolyLoop>";
  for (const auto& [a, z] : {std::pair{x, "0"}, {x1, "0"}, {x1, "3"}, {x, "3"}})
    ut += "<CartesianPoint><Coordinate>" + a + "</Coordinate><Coordinate>0</Coordinate><Coordinate>" + z +
          "</Coordinate></CartesianPoint>";
  return ut + "</PolyLoop></PlanarGeometry>";
}

// One internal entity of `lengde` characters used as the id of `flater` surfaces: once
// expanded into every name and note (692 kB → 2.8 GB).
inline std::string entitet_som_id(std::size_t flater, std::size_t lengde = 1000) {
  std::string ut = hode("<!DOCTYPE gbXML [<!ENTITY id \"" + std::string(lengde, 'x') + "\">]>\n");
  for (std::size_t i = 0; i < flater; ++i)
    ut += "<Surface id=\"&id;\" surfaceType=\"ExteriorWall\"><Area>10</Area><Opening id=\"&id;\"><Area>1</Area>"
          "</Opening></Surface>\n";
  return ut + hale();
}

// Ten levels of ten references each: a billion copies of "lol".
inline std::string milliard_latter() {
  std::string dtd = "<!DOCTYPE gbXML [\n<!ENTITY l0 \"lol\">\n";
  for (int i = 1; i <= 10; ++i) {
    dtd += "<!ENTITY l" + std::to_string(i) + " \"";
    for (int j = 0; j < 10; ++j) dtd += "&l" + std::to_string(i - 1) + ";";
    dtd += "\">\n";
  }
  return hode(dtd + "]>\n") + "<Surface id=\"&l10;\" surfaceType=\"Roof\"><Area>10</Area></Surface>" + hale();
}

// One element with `antall` attributes: libxml2 2.9.14 checks them for duplicates
// pairwise (40 000 → 12.8 s).
inline std::string mange_attributter(std::size_t antall) {
  std::string ut = hode() + "<Surface id=\"s\" surfaceType=\"Roof\"";
  for (std::size_t i = 0; i < antall; ++i) ut += " a" + std::to_string(i) + "=\"\"";
  return ut + "><Area>10</Area></Surface>" + hale();
}

// Plain large models: `antall` walls, or one wall with `antall` windows.
inline std::string mange_flater(std::size_t antall) {
  std::string ut = hode();
  for (std::size_t i = 0; i < antall; ++i)
    ut += "<Surface id=\"su" + std::to_string(i) +
          "\" surfaceType=\"ExteriorWall\" constructionIdRef=\"k\"><AdjacentSpaceId spaceIdRef=\"r1\"/>"
          "<RectangularGeometry><Azimuth>180</Azimuth><Tilt>90</Tilt><Width>1</Width><Height>3</Height>"
          "</RectangularGeometry>" + polygon(i) + "</Surface>\n";
  return ut + hale();
}

inline std::string mange_aapninger(std::size_t antall) {
  std::string ut = hode() + "<Surface id=\"vegg\" surfaceType=\"ExteriorWall\" constructionIdRef=\"k\">"
                            "<RectangularGeometry><Azimuth>180</Azimuth><Tilt>90</Tilt><Width>" +
                   std::to_string(antall) + "</Width><Height>10</Height></RectangularGeometry>";
  for (std::size_t i = 0; i < antall; ++i)
    ut += "<Opening id=\"op" + std::to_string(i) +
          "\" openingType=\"FixedWindow\"><RectangularGeometry><Width>1</Width><Height>1</Height>"
          "</RectangularGeometry>" + polygon(i) + "</Opening>\n";
  return ut + "</Surface>" + hale();
}

// Small documents that were read wrongly: a number split by a comment (20, not 120), a
// number in CDATA (missing), an undeclared entity in a name ("B", not refused).
inline std::vector<std::string> smaa_funn() {
  const auto flate = [](const std::string& areal) {
    return hode() + "<Surface id=\"s\" surfaceType=\"Roof\"><Area>" + areal + "</Area></Surface>" + hale();
  };
  return {flate("1<!-- kvm -->20"), flate("<![CDATA[120]]>"),
          hode("<!DOCTYPE gbXML SYSTEM \"gbxml.dtd\">\n") +
              "<Surface id=\"A&x;B\" surfaceType=\"Roof\"><Name>A&x;B</Name><Area>10</Area></Surface>" + hale()};
}

// Every family at a size that once was a bomb, for the regression test.
inline std::vector<std::string> alle() {
  std::vector<std::string> ut = {entitet_som_id(600), milliard_latter(), mange_attributter(40'000),
                                 mange_flater(2'000), mange_aapninger(2'000)};
  for (auto& s : smaa_funn()) ut.push_back(std::move(s));
  return ut;
}

}  // namespace lumo::fuzz::gbxml_bomber
