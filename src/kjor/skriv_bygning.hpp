// The text of a generated building description: a comment header that marks it as
// written by lumo, the import's notes, then the description as TOML.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "modell/bygning.hpp"

namespace lumo::kjor {

// What every generated description begins with; the import command overwrites only
// files that do and whose checksum (the header's last line) still matches.
inline constexpr std::string_view generert_merke = "# Generert av lumo";

// "# {tekst}\n", with line breaks in the text made spaces, so a comment never spills
// over into the TOML that follows.
std::string kommentarlinje(std::string_view tekst);

// Refuses to let a run replace the description at `sti` unless nothing is there or it is
// lumo's own and unedited: "{sti} er ikke laget av lumo, eller er endret etter at lumo
// skrev den …".
void krev_egen_beskrivelse(const std::filesystem::path& sti);

// `kilde` is the model file and `tillegg` the supplement, shown as given.
// Error: "serialiserer bygningen til TOML" over the cause.
std::string skriv_bygning(const modell::Bygning& bygning, const std::vector<std::string>& merknader,
                          const std::filesystem::path& kilde,
                          const std::optional<std::filesystem::path>& tillegg);

// The same text written to `sti` in place of any file there (through a temporary file, as
// felles::skriv_fil_atomisk), the description a piece at a time, so that the text of a
// large model is never whole in memory. Errors as skriv_bygning's, and "skriver {sti}".
void skriv_bygning_til(const std::filesystem::path& sti, const modell::Bygning& bygning,
                       const std::vector<std::string>& merknader, const std::filesystem::path& kilde,
                       const std::optional<std::filesystem::path>& tillegg);

}  // namespace lumo::kjor
