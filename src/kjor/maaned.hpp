// Months as fixed blocks of hours of a 365-day year (January hours 0–743 … December
// 8016–8759).
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace lumo::kjor {

inline constexpr std::array<std::string_view, 12> maanedsnavn = {
    "jan", "feb", "mar", "apr", "mai", "jun", "jul", "aug", "sep", "okt", "nov", "des"};

// First hour of each month, and the end of the year.
inline constexpr std::array<std::size_t, 13> maanedsstart = {
    0, 744, 1416, 2160, 2880, 3624, 4344, 5088, 5832, 6552, 7296, 8016, 8760};

// The month (0 = January) of an hour; hours past the year count as December.
constexpr std::size_t maaned_av_time(std::size_t time) {
  std::size_t m = 0;
  while (m < 11 && time >= maanedsstart[m + 1]) ++m;
  return m;
}

}  // namespace lumo::kjor
