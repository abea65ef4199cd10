// A starting description of a building from a few answers (category, year, area,
// storeys, municipality): a rectangular envelope with typical values for its period,
// every derived value commented with its source.
#pragma once

#include <string>
#include <vector>

#include "data/datakilde.hpp"
#include "main/cli.hpp"
#include "modell/bygning.hpp"

namespace lumo::main {

struct Startbeskrivelse {
  modell::Bygning bygning;
  std::string tekst;                   // the file: schema line, header, TOML with comments
  std::vector<std::string> merknader;  // for the user, after "Skrev …"
};

// The description for the answers in `valg` (its `ut` and `overskriv` are not used).
// Fails when no building period of the materials table covers the year.
Startbeskrivelse lag_startbeskrivelse(const data::Datakilde& dk, const Ny& valg);

}  // namespace lumo::main
