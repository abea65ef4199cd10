// resultat.json: the summary of the main alternative with every number at full precision.
#pragma once

#include <filesystem>
#include <string>

#include "kjor/resultat.hpp"

namespace lumo::rapport::json_ut {

// The document text of a summary (no line break after the final "}").
std::string tekst(const kjor::Sammendrag& s);

// Writes the summary of `resultat` to `sti`; the file is replaced only once the whole
// text is written. Errors carry the file system's message.
void skriv(const kjor::Resultat& resultat, const std::filesystem::path& sti);

}  // namespace lumo::rapport::json_ut
