// Sun position and irradiance on a tilted plane (Hay–Davies sky), from a weather year.
//
// Orientation: tilt 0 = horizontal facing up, 90 = vertical, 180 = facing down;
// azimuth clockwise from north (0 north, 90 east, 180 south, 270 west). Degrees throughout.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "klima/epw.hpp"

namespace lumo::klima {

struct Solposisjon {
  double hoyde = 0;    // altitude above the horizon, degrees
  double asimut = 0;   // clockwise from north, [0, 360)
};

// The sun at the middle of hour `time` (0…8759) at the weather year's site.
Solposisjon solposisjon(const Vaerdata& v, std::size_t time);

// Total irradiance on a plane during hour `time`, W/m² (= Wh/m² for the hour).
// `time` must be below the length of the radiation series. 0 when the sun is down.
double innstraaling(const Vaerdata& v, std::size_t time, double helning, double asimut,
                    double albedo);

// The same for every hour of the year, 8760 values in order.
std::vector<double> innstraaling_aar(const Vaerdata& v, double helning, double asimut,
                                     double albedo);

struct Plan {
  double helning = 0;      // degrees
  double orientering = 0;  // degrees azimuth
};

// One 8760-value series per plane, in the order given, each equal to `innstraaling_aar`
// for that plane; the sun's position is computed once per hour for all of them, or taken
// from `v.soltimer` when the year has them.
std::vector<std::vector<double>> innstraaling_aar(const Vaerdata& v, std::span<const Plan> plan,
                                                  double albedo);

// Works out the sun of every hour with radiation once and keeps it with the year, so the
// planes of every alternative and building that share the year use it rather than
// computing it again. The irradiance stays the same to the last bit.
void beregn_soltimer(Vaerdata& v);

}  // namespace lumo::klima
