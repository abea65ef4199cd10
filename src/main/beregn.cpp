#include "main/program.hpp"

namespace lumo::main {

void beregn(const data::Datakilde&, const Beregn&, std::ostream&) { ikke_tilgjengelig("beregn"); }

}  // namespace lumo::main
