// The output-directory name of a building.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace lumo::kjor {

// Æ/Å → A, æ/å → a, Ø → O, ø → o; ASCII letters in lower case; digits and other
// letters or numerals kept; anything else "-"; "-" trimmed off both ends.
// "Bjørkås Barnehage!" → "bjorkas-barnehage", "Åsen" → "Asen".
std::string filnavnvennlig(std::string_view tekst);

// The directory name of a building: its name made file-friendly; when that leaves nothing
// (a name such as ".." or "!"), the model or description file's stem; else "bygning".
// Never empty, so a building's set never lands in the directory above.
std::string katalognavn(std::string_view bygningsnavn, const std::filesystem::path& fil);

}  // namespace lumo::kjor
