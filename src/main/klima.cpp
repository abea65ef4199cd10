#include "main/program.hpp"

namespace lumo::main {

void klima(const data::Datakilde&, const Klima&, std::ostream&) { ikke_tilgjengelig("klima"); }

}  // namespace lumo::main
