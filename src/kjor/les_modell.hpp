// Reading a building from a file, with an optional supplement laid over it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "modell/bygning.hpp"

namespace lumo::kjor {

struct Innlest {
  modell::Bygning bygning;
  std::vector<std::string> merknader;
  bool fra_modell = false;  // came from a BIM export, not a description
};

// The largest model file and the largest description or supplement read. Real models
// are tens of megabytes; the bounds keep a device or a runaway file from being read
// until memory runs out.
inline constexpr std::uintmax_t maks_modellstorrelse = 2'000'000'000;
inline constexpr std::uintmax_t maks_tomlstorrelse = 500'000'000;

// Chooses the reader by the file's extension and merges the supplement, if any.
// Every file must be a regular file within the bounds above ("leser {sti}" over "er ikke
// en vanlig fil" or its size); every error about a file's content names the file; a
// failed allocation is "for lite minne til å lese {sti}". A model's entries that would not
// read back are left out with a note; a model whose own data would not read back fails,
// naming the value ("modellen {sti} gir en ugyldig bygningsbeskrivelse …"), unless the
// supplement sets it right. A supplement is blamed only for what it changed.
// `krev_gyldig` false keeps such a model (for the tillegg command, whose supplement is
// what sets the value right).
Innlest les_modell(const std::filesystem::path& sti,
                   const std::optional<std::filesystem::path>& tillegg, bool krev_gyldig = true);

// A building description (.toml) read under the same rules.
modell::Bygning les_beskrivelse(const std::filesystem::path& sti);

}  // namespace lumo::kjor
