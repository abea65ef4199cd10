#include <array>

#include <fmt/format.h>

#include "klima/epw.hpp"
#include "systemer/effekt.hpp"

namespace lumo::systemer {

std::string beskriv_time(uint32_t time) {
  static constexpr std::array<const char*, 12> maaneder = {
      "jan", "feb", "mar", "apr", "mai", "jun", "jul", "aug", "sep", "okt", "nov", "des"};
  // The same month blocks as the monthly sums, so a peak hour is named in the month it
  // is counted in.
  const auto m = static_cast<std::size_t>(klima::maaned_for_time(time));
  const uint32_t dag_i_maaneden = (time - static_cast<uint32_t>(klima::maanedsgrenser[m])) / 24;
  return fmt::format("{}. {} kl. {:02}:00", dag_i_maaneden + 1, maaneder[m], time % 24);
}

}  // namespace lumo::systemer
