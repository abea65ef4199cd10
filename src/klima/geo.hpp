// Projected coordinates (UTM, Web Mercator, geographic) to latitude and longitude.
#pragma once

#include <optional>
#include <string_view>

namespace lumo::klima::geo {

struct Posisjon {
  double breddegrad = 0;  // degrees, north positive
  double lengdegrad = 0;  // degrees, east positive
};

// From a coordinate pair (easting or x first, northing or y second) in the system
// named `system` ("EPSG:25833", "ETRS89 / UTM zone 33N", "EUREF89 UTM33", "EPSG:4326",
// "EPSG:3857", …); none for a system it does not know.
std::optional<Posisjon> fra_koordinatsystem(std::string_view system, double x, double y);

// Inverse UTM on the GRS80 ellipsoid, northern hemisphere; easting and northing in m.
Posisjon fra_utm(unsigned sone, double ost, double nord);

}  // namespace lumo::klima::geo
