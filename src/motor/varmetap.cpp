#include "motor/varmetap.hpp"

#include "felles/feil.hpp"

namespace lumo::motor {

Varmetapsbudsjett Varmetapsbudsjett::beregn(const modell::lost::Lost&) {
  throw felles::Feil("varmetapsbudsjettet er ikke tilgjengelig ennå");
}

}  // namespace lumo::motor
