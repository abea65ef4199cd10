// Operating days and clock-hour windows of the hourly simulation.
#pragma once

#include <cstddef>

#include "data/datakilde.hpp"

namespace lumo::motor {

// Whether hour `time` falls on an operating day: the weekday (day 0 is the first weekday)
// is within `dager_per_uke` and the week (1 for the first 168 hours, the last days of
// the year in week 52) is not one of the holiday weeks.
bool driftsdag(std::size_t time, const data::Driftstider& drift);

// Whether clock hour `t` lies in the window start ≤ t < slutt (across midnight when
// slutt < start).
bool i_tidsrom(std::size_t t, const data::Tidsrom& rom);

}  // namespace lumo::motor
