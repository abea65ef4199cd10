#include "motor/tidsplan.hpp"

#include "modell/lost/lost.hpp"

namespace lumo::motor {

bool driftsdag(std::size_t time, const data::Driftstider& drift) {
  // The energy budget counts operating days with the same rule; one rule keeps them equal.
  return modell::er_driftsdag(static_cast<uint32_t>(time / 24), drift.dager_per_uke,
                              drift.uker_per_aar);
}

bool i_tidsrom(std::size_t t, const data::Tidsrom& rom) {
  // The resolved day profiles switch on the same hours.
  return modell::lost::i_tidsrom(t, rom);
}

}  // namespace lumo::motor
