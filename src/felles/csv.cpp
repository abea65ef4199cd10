#include "felles/csv.hpp"

#include <fmt/format.h>

#include "felles/feil.hpp"

namespace lumo::felles {

std::vector<CsvRad> les_csv(std::string_view tekst, char skilletegn, bool lik_lengde) {
  std::vector<CsvRad> rader;
  CsvRad rad;
  std::string felt;
  std::size_t linje = 1, radlinje = 1;
  bool i_sitat = false, sitert = false, har_innhold = false;

  auto avslutt_felt = [&] {
    rad.push_back(std::move(felt));
    felt.clear();
    sitert = false;
  };
  auto avslutt_rad = [&] {
    if (!har_innhold && rad.empty() && felt.empty()) return;  // empty line
    avslutt_felt();
    if (lik_lengde && !rader.empty() && rad.size() != rader.front().size())
      throw Feil(fmt::format("CSV-feil på linje {}: {} felt, forventet {}", radlinje, rad.size(),
                             rader.front().size()));
    rader.push_back(std::move(rad));
    rad.clear();
    har_innhold = false;
  };

  for (std::size_t i = 0; i < tekst.size(); ++i) {
    const char c = tekst[i];
    if (i_sitat) {
      if (c == '"') {
        if (i + 1 < tekst.size() && tekst[i + 1] == '"') {
          felt += '"';
          ++i;
        } else {
          i_sitat = false;
        }
      } else {
        if (c == '\n') ++linje;
        felt += c;
      }
      continue;
    }
    if (c == '"') {
      if (!felt.empty() || sitert)
        throw Feil(fmt::format("CSV-feil på linje {}: anførselstegn midt i et felt", linje));
      i_sitat = sitert = har_innhold = true;
    } else if (c == skilletegn) {
      har_innhold = true;
      avslutt_felt();
    } else if (c == '\r' && i + 1 < tekst.size() && tekst[i + 1] == '\n') {
      // handled with the '\n'
    } else if (c == '\n' || c == '\r') {  // a lone CR ends a line too (old Mac files)
      avslutt_rad();
      ++linje;
      radlinje = linje;
    } else {
      if (sitert)
        throw Feil(fmt::format("CSV-feil på linje {}: tegn etter avsluttende anførselstegn", linje));
      har_innhold = true;
      felt += c;
    }
  }
  if (i_sitat) throw Feil(fmt::format("CSV-feil på linje {}: anførselstegn er ikke lukket", radlinje));
  avslutt_rad();
  return rader;
}

std::string csv_felt(std::string_view felt, char skilletegn) {
  if (felt.find_first_of(std::string{skilletegn, '"', '\n', '\r'}) == std::string_view::npos)
    return std::string(felt);
  std::string ut = "\"";
  for (char c : felt) {
    if (c == '"') ut += '"';
    ut += c;
  }
  ut += '"';
  return ut;
}

}  // namespace lumo::felles
