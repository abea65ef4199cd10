#include "motor/tidsplan.hpp"

#include <algorithm>
#include <array>

namespace lumo::motor {

namespace {
// Weeks taken out of operation, in the order they are taken out.
constexpr std::array<int, 16> ferieuker = {28, 29, 30, 31, 27, 32, 52, 8,
                                           14, 40, 26, 33, 1,  25, 34, 9};
}  // namespace

int uke_for_time(std::size_t time) {
  return static_cast<int>(std::min<std::size_t>(time / 168 + 1, 52));
}

bool driftsdag(std::size_t time, const data::Driftstider& drift) {
  const std::size_t ukedag = (time / 24) % 7;
  if (ukedag >= std::min<std::size_t>(drift.dager_per_uke, 7)) return false;
  const int uker = drift.uker_per_aar;
  const int fri = uker <= 52 ? std::min(52 - uker, 16) : 0;
  const int uke = uke_for_time(time);
  return std::find(ferieuker.begin(), ferieuker.begin() + fri, uke) == ferieuker.begin() + fri;
}

bool i_tidsrom(std::size_t t, const data::Tidsrom& rom) {
  if (rom.slutt < rom.start) return t >= rom.start || t < rom.slutt;
  return rom.start <= t && t < rom.slutt;
}

}  // namespace lumo::motor
