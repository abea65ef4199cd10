// Month names and the month of an hour, on the weather year's month blocks
// (`klima::maanedsgrenser`: January hours 0–743 … December 8016–8759).
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "klima/epw.hpp"

namespace lumo::kjor {

inline constexpr std::array<std::string_view, 12> maanedsnavn = {
    "jan", "feb", "mar", "apr", "mai", "jun", "jul", "aug", "sep", "okt", "nov", "des"};

// The month (0 = January) of an hour; hours past the year count as December.
constexpr std::size_t maaned_av_time(std::size_t time) {
  return static_cast<std::size_t>(klima::maaned_for_time(time));
}

}  // namespace lumo::kjor
