// A small CSV reader and field quoting for writers.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumo::felles {

using CsvRad = std::vector<std::string>;

// Reads records one at a time, so a caller can say which record was bad.
// Fields may be quoted with '"' (a doubled quote inside stands for one quote; separators
// and line breaks inside quotes are kept; blanks around the quotes are dropped). Line
// ends are LF, CRLF or a lone CR; a final line end is optional; empty lines are skipped.
struct CsvLeser {
  std::string_view tekst;
  char skilletegn = ',';
  std::size_t pos = 0;
  std::size_t linje = 1;
  std::size_t radlinje = 1;  // the line where the last record read began
  // Fields after this many are read past and not kept: a reader that uses a few columns
  // holds no more, however wide a row is.
  std::size_t maks_felt = static_cast<std::size_t>(-1);
};

// The next record, or none at the end of the text. Errors name the line:
// "CSV-feil på linje N: …"; the reader then stands after the bad record.
std::optional<CsvRad> neste_rad(CsvLeser& leser);

// Splits `tekst` into records, as `neste_rad` reads them.
// `lik_lengde`: every record must have as many fields as the first one.
std::vector<CsvRad> les_csv(std::string_view tekst, char skilletegn = ',', bool lik_lengde = true);

// The field as written to CSV: quoted when it holds the separator, a quote or a line break.
std::string csv_felt(std::string_view felt, char skilletegn = ',');

}  // namespace lumo::felles
