#include "felles/csv.hpp"

#include <fmt/format.h>

#include "felles/feil.hpp"

namespace lumo::felles {

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

// Skips to the end of the current line, so the next record starts afresh after an error.
void hopp_til_linjeslutt(CsvLeser& l) {
  while (l.pos < l.tekst.size() && l.tekst[l.pos] != '\n' && l.tekst[l.pos] != '\r') ++l.pos;
}

}  // namespace

std::optional<CsvRad> neste_rad(CsvLeser& l) {
  const std::string_view t = l.tekst;
  CsvRad rad;
  std::string felt;
  bool i_sitat = false, sitert = false, har_innhold = false;
  l.radlinje = l.linje;

  auto feil = [&](std::size_t linje, const char* hva) {
    hopp_til_linjeslutt(l);
    return Feil(fmt::format("CSV-feil på linje {}: {}", linje, hva));
  };
  auto avslutt_felt = [&] {
    if (rad.size() < l.maks_felt) rad.push_back(std::move(felt));
    felt.clear();
    sitert = false;
  };

  while (l.pos < t.size()) {
    const char c = t[l.pos++];
    if (i_sitat) {
      if (c == '"') {
        if (l.pos < t.size() && t[l.pos] == '"') {
          felt += '"';
          ++l.pos;
        } else {
          i_sitat = false;
        }
      } else {
        if (c == '\n' || (c == '\r' && (l.pos >= t.size() || t[l.pos] != '\n'))) ++l.linje;
        felt += c;
      }
      continue;
    }
    if (c == '"') {
      if (sitert) throw feil(l.linje, "tegn etter avsluttende anførselstegn");
      // Blanks before the opening quote are layout, not content.
      if (felt.find_first_not_of(" \t") != std::string::npos)
        throw feil(l.linje, "anførselstegn midt i et felt");
      felt.clear();
      i_sitat = sitert = har_innhold = true;
    } else if (c == l.skilletegn) {
      har_innhold = true;
      avslutt_felt();
    } else if (c == '\r' && l.pos < t.size() && t[l.pos] == '\n') {
      // handled with the '\n'
    } else if (c == '\n' || c == '\r') {  // a lone CR ends a line too (old Mac files)
      ++l.linje;
      if (!har_innhold && rad.empty() && felt.empty()) {  // empty line
        l.radlinje = l.linje;
        continue;
      }
      avslutt_felt();
      return rad;
    } else if (sitert) {
      if (!blank(c)) throw feil(l.linje, "tegn etter avsluttende anførselstegn");
    } else {
      har_innhold = true;
      felt += c;
    }
  }
  if (i_sitat) throw Feil(fmt::format("CSV-feil på linje {}: anførselstegn er ikke lukket", l.radlinje));
  if (!har_innhold && rad.empty() && felt.empty()) return std::nullopt;
  avslutt_felt();
  return rad;
}

std::vector<CsvRad> les_csv(std::string_view tekst, char skilletegn, bool lik_lengde) {
  std::vector<CsvRad> rader;
  CsvLeser leser{tekst, skilletegn};
  while (auto rad = neste_rad(leser)) {
    if (lik_lengde && !rader.empty() && rad->size() != rader.front().size())
      throw Feil(fmt::format("CSV-feil på linje {}: {} felt, forventet {}", leser.radlinje,
                             rad->size(), rader.front().size()));
    rader.push_back(std::move(*rad));
  }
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
