#include "motor/iso52016.hpp"

#include "felles/feil.hpp"

namespace lumo::motor {

Timeserie simuler(const modell::lost::Lost&, const klima::Vaerdata&, Tilleggsvarme, Losemetode) {
  throw felles::Feil("timesberegningen er ikke tilgjengelig ennå");
}

}  // namespace lumo::motor
