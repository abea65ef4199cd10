#include "main/program.hpp"

namespace lumo::main {

void importer(const data::Datakilde&, const Import&, std::ostream&) { ikke_tilgjengelig("import"); }

void tillegg(const data::Datakilde&, const TilleggAv&, std::ostream&) { ikke_tilgjengelig("tillegg"); }

}  // namespace lumo::main
