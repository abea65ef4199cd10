// A small CSV reader and field quoting for writers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumo::felles {

using CsvRad = std::vector<std::string>;

// Splits `tekst` into records. Fields may be quoted with '"' (a doubled quote inside
// stands for one quote; separators and line breaks inside quotes are kept). Line ends
// are LF, CRLF or a lone CR; a final line end is optional; empty lines are skipped.
// `lik_lengde`: every record must have as many fields as the first one.
// Errors name the line: "CSV-feil på linje N: …".
std::vector<CsvRad> les_csv(std::string_view tekst, char skilletegn = ',', bool lik_lengde = true);

// The field as written to CSV: quoted when it holds the separator, a quote or a line break.
std::string csv_felt(std::string_view felt, char skilletegn = ',');

}  // namespace lumo::felles
