// Writes the synthetic, Oslo-like weather year that the bundled example uses.
//
// The year is SYNTHETIC: smooth seasonal and daily cycles with pseudo-random weather on
// top, made only so the example runs without network. It describes no real place and
// must not be used for real energy calculations; name a municipality (`kommune`) or a
// real EPW file in [klima] for that.
//
//   lag_eksempelklima eksempler/eksempelklima.epw

#include <fmt/format.h>

#include <cstdio>
#include <filesystem>

#include "felles/feil.hpp"
#include "felles/fil.hpp"
#include "klima/syntetisk.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Bruk: %s FIL.epw\nSkriver et syntetisk, Oslo-lignende klimaår (bare for demonstrasjon).\n",
                 argc > 0 ? argv[0] : "lag_eksempelklima");
    return 2;
  }
  const std::filesystem::path sti = argv[1];
  try {
    lumo::klima::SyntetiskSted sted;
    // The parenthesis marks the data as made up; place names are compared without it,
    // so the year counts as the reference climate Oslo.
    sted.sted = "Oslo (syntetisk)";
    sted.breddegrad = 59.91;
    sted.lengdegrad = 10.75;
    sted.hoyde = 23;
    if (sti.has_parent_path()) std::filesystem::create_directories(sti.parent_path());
    lumo::felles::skriv_fil_atomisk(sti, lumo::klima::syntetisk_epw(sted));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Error: kan ikke skrive %s: %s\n", sti.c_str(), e.what());
    return 1;
  }
  std::printf("Skrev %s (syntetisk klimaår, bare for demonstrasjon)\n", sti.c_str());
  return 0;
}
