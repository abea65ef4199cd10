// Writes the key reference of bygning.toml, docs/bygning.md, from the table of keys.
//
//   lag_bygningsdok docs/bygning.md
//
// scripts/lag_bygningsdok.sh builds and runs it; a test fails while the file is stale.

#include <cstdio>

#include "felles/feil.hpp"
#include "felles/fil.hpp"
#include "modell/nokler_ut.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Bruk: %s FIL.md\nSkriver nøkkeloversikten for bygning.toml.\n",
                 argc > 0 ? argv[0] : "lag_bygningsdok");
    return 2;
  }
  try {
    lumo::felles::skriv_fil_atomisk(argv[1], lumo::modell::nokler::markdown_referanse());
  } catch (const lumo::felles::Feil& f) {
    std::fprintf(stderr, "%s", lumo::felles::feilrapport(f).c_str());
    return 1;
  }
  std::printf("Skrev %s\n", argv[1]);
  return 0;
}
