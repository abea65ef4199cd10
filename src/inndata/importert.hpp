// What every model importer returns: a complete building description and the notes
// for the user, in order (one for every default it filled in).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "modell/bygning.hpp"

namespace lumo::inndata {

struct Importert {
  modell::Bygning bygning;
  std::vector<std::string> merknader;
};

// The default building name of a model file: its file stem when there is one and it is
// valid UTF-8, else "Bygning".
std::string standardnavn(const std::filesystem::path& sti);

// The whole file as UTF-8 text, a leading byte-order mark dropped.
// Errors: "leser {sti}" over the system's message or "filen er ikke gyldig UTF-8".
std::string les_utf8(const std::filesystem::path& sti);

}  // namespace lumo::inndata
