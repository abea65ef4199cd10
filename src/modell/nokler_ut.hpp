// What is made from the table of keys: the JSON Schema editors read, and the key
// reference docs/bygning.md.
#pragma once

#include <string>

namespace lumo::modell::nokler {

// The file name a description's first line points editors at.
inline constexpr const char* skjemanavn = "lumo.schema.json";
// That first line.
inline constexpr const char* skjemalinje = "#:schema ./lumo.schema.json";

// The description as a JSON Schema (draft 4): types, enumerations, ranges, required keys
// and unknown-key rules as the reader has them; each key's description holds its meaning,
// unit and default. Ends with a line feed.
std::string json_skjema();

// The key reference in Markdown: one section per table, one row per key.
std::string markdown_referanse();

}  // namespace lumo::modell::nokler
