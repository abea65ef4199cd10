// The skjema command: the JSON Schema of the building description, for editors.
#include <fmt/format.h>

#include <ostream>

#include "felles/feil.hpp"
#include "felles/fil.hpp"
#include "main/program.hpp"
#include "modell/nokler_ut.hpp"

namespace lumo::main {

void skjema(const data::Datakilde&, const Skjema& arg, std::ostream& ut) {
  const std::string tekst = modell::nokler::json_skjema();
  if (arg.ut == "-") {
    ut << tekst;
    return;
  }
  felles::med_kontekst(fmt::format("skriver {}", arg.ut.string()),
                       [&] { felles::skriv_fil_atomisk(arg.ut, tekst); });
  ut << fmt::format("Skrev {}\n", arg.ut.string());
}

}  // namespace lumo::main
