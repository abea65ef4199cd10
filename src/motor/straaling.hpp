// Irradiance on several planes over the weather year. The sun's position is computed
// once per hour for all planes; the values are those of klima::innstraaling_aar, plane
// by plane, to the last bit.
#pragma once

#include <span>
#include <vector>

#include "klima/epw.hpp"

namespace lumo::motor {

struct Plan {
  double helning = 0;      // degrees
  double orientering = 0;  // degrees azimuth
};

// One 8760-value series (W/m²) per plane, in the order given.
std::vector<std::vector<double>> innstraaling_plan(const klima::Vaerdata& vaer,
                                                   std::span<const Plan> plan, double albedo);

}  // namespace lumo::motor
