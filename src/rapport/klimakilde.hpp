// Which weather data a result was calculated with, as the report and the Enova file name
// it: the municipality's typical year from the archive, the user's own EPW file, or a
// synthetic demonstration year. Only the archive's year is credited to the archive.
#pragma once

#include <string>

#include "kjor/resultat.hpp"

namespace lumo::rapport {

enum class Klimakildetype { tmy, epw, syntetisk };

struct Klimakilde {
  Klimakildetype type = Klimakildetype::tmy;
  std::string kort;    // the climate line: place and kind of data
  std::string kilde;   // the sources line at the end of the report, one sentence
};

Klimakilde klimakilde(const kjor::Resultat& resultat);

}  // namespace lumo::rapport
