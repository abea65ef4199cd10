#include <array>

#include <fmt/format.h>

#include "systemer/effekt.hpp"

namespace lumo::systemer {

std::string beskriv_time(uint32_t time) {
  static constexpr std::array<const char*, 12> maaneder = {
      "jan", "feb", "mar", "apr", "mai", "jun", "jul", "aug", "sep", "okt", "nov", "des"};
  // Days before each month in a 365-day year.
  static constexpr std::array<uint32_t, 12> foer = {0,   31,  59,  90,  120, 151,
                                                    181, 212, 243, 273, 304, 334};
  const uint32_t dag = time / 24;
  const uint32_t klokke = time % 24;
  std::size_t m = 0;
  while (m + 1 < foer.size() && dag >= foer[m + 1]) ++m;
  return fmt::format("{}. {} kl. {:02}:00", dag - foer[m] + 1, maaneder[m], klokke);
}

}  // namespace lumo::systemer
