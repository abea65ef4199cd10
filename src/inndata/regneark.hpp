// Spreadsheet import: a CSV file with one row per building element, typed by its first
// column (vegg, tak, gulv, vindu, dør, bygning).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "inndata/importert.hpp"

namespace lumo::inndata::regneark {

// Reads the file (UTF-8; a byte-order mark is skipped) and imports it; the default
// building name is the file stem. Errors: "leser {sti}" over the cause.
Importert les(const std::filesystem::path& sti);

// Imports the spreadsheet text. Errors: "rad {n}" over a CSV error, or no surface rows.
Importert fra_tekst(std::string_view tekst, const std::string& standardnavn);

// One cell as a number: trimmed, decimal comma allowed; none for an absent, empty or
// unreadable cell (such as "12 m2").
std::optional<double> tall(const std::optional<std::string_view>& celle);

// The field separator: ';' when the first non-empty line has more semicolons than
// commas, else ','.
char skilletegn(std::string_view tekst);

}  // namespace lumo::inndata::regneark
