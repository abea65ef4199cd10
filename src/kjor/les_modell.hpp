// Reading a building from a file, with an optional supplement laid over it.
#pragma once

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

// Chooses the reader by the file's extension and merges the supplement, if any.
Innlest les_modell(const std::filesystem::path& sti,
                   const std::optional<std::filesystem::path>& tillegg);

}  // namespace lumo::kjor
