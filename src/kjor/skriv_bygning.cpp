#include "kjor/skriv_bygning.hpp"

#include <fmt/format.h>

#include "felles/feil.hpp"
#include "modell/toml_bygning.hpp"

namespace lumo::kjor {

namespace {

// A comment must stay on its line, or the file would not read back as TOML.
std::string en_linje(std::string tekst) {
  for (char& c : tekst)
    if (c == '\n' || c == '\r') c = ' ';
  return tekst;
}

}  // namespace

std::string kommentarlinje(std::string_view tekst) { return "# " + en_linje(std::string(tekst)) + "\n"; }

std::string skriv_bygning(const modell::Bygning& bygning, const std::vector<std::string>& merknader,
                          const std::filesystem::path& kilde,
                          const std::optional<std::filesystem::path>& tillegg) {
  std::string tekst;
  if (tillegg)
    tekst = fmt::format(
        "{} fra «{}» og tilleggsfilen «{}».\n"
        "# Rett i modellen eller i tilleggsfilen; denne filen skrives på nytt ved hver import.\n",
        generert_merke, en_linje(kilde.string()), en_linje(tillegg->string()));
  else
    tekst = fmt::format("{} fra «{}».\n", generert_merke, en_linje(kilde.string()));
  tekst += "# Merknader fra importen:\n";
  for (const auto& m : merknader) tekst += kommentarlinje(m);
  tekst += "\n";
  tekst += felles::med_kontekst("serialiserer bygningen til TOML",
                                [&] { return modell::skriv_toml(bygning); });
  return tekst;
}

}  // namespace lumo::kjor
