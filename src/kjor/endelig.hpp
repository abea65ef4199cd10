// The last guard before a result is written: every number finite, every temperature
// within what a building can see. Whatever the input checks miss, no file gets a `null`,
// an "inf" or a grade computed from one.
#pragma once

#include "kjor/resultat.hpp"

namespace lumo::kjor {

// Indoor and zone air temperatures outside this range (°C) mean the calculation broke down.
inline constexpr double laveste_temperatur = -100;
inline constexpr double hoyeste_temperatur = 200;

// Fails with "resultatet er ugyldig: …" naming the first quantity (and hour) that is not
// finite or, for a temperature, outside the range above.
void sjekk_resultat(const Resultat& resultat);

}  // namespace lumo::kjor
