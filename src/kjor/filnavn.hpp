// The output-directory name of a building.
#pragma once

#include <string>
#include <string_view>

namespace lumo::kjor {

// Æ/Å → A, æ/å → a, Ø → O, ø → o; ASCII letters in lower case; digits and other
// letters or numerals kept; anything else "-"; "-" trimmed off both ends.
// "Bjørkås Barnehage!" → "bjorkas-barnehage", "Åsen" → "Asen".
std::string filnavnvennlig(std::string_view tekst);

}  // namespace lumo::kjor
