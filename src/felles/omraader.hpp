// Physical ranges shared by the building description and the reference data files: the
// same quantity gets the same bounds wherever it is read.
#pragma once

#include "felles/toml_les.hpp"

namespace lumo::felles::omraade {

using tomlx::Omraade;

constexpr Omraade andel{0, 1};
constexpr Omraade u_verdi{0.01, 10, "W/(m²K)"};
constexpr Omraade n50{0, 50, "h⁻¹"};
constexpr Omraade luftmengde{0, 100, "m³/(h·m²)"};
constexpr Omraade sfp{0, 20, "kW/(m³/s)"};
constexpr Omraade spf{0.1, 20};
constexpr Omraade turtemperatur{10, 100, "°C"};
constexpr Omraade settpunkt{5, 40, "°C"};
constexpr Omraade effekt_per_m2{0, 1000, "W/m²"};

}  // namespace lumo::felles::omraade
