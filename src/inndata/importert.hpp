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

// A model may hold what no description can: a NaN area, a negative U-value, a name that is
// not UTF-8. Every surface, zone, window and thermal bridge is run through the decoding and
// range checks of a written description; one that would not read back is left out with a
// note naming it and the value. Fails when the model had surfaces and none is left.
void utelat_ulesbare(Importert& inn);

// The building's own data (everything but those lists) through the same checks; throws
// the decoder's error, naming the key and the value, when it would not read back.
void sjekk_bygningsdata(modell::Bygning& bygning);

}  // namespace lumo::inndata
