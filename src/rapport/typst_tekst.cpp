// The report source's small text functions: escaping, table rows, numbers, the date.
#include <fmt/format.h>

#include <chrono>

#include "felles/tall.hpp"
#include "rapport/typst_ut.hpp"

namespace lumo::rapport::typst_ut {

namespace {

// Where a text placed at the start of a line would open a list, an enumeration, a term
// or a heading ("- ", "+ ", "/ ", "= ", "12. "): the marker's position, else npos.
std::size_t markor(std::string_view tekst) {
  std::size_t i = 0;
  while (i < tekst.size() && tekst[i] >= '0' && tekst[i] <= '9') ++i;
  if (i == tekst.size()) return std::string_view::npos;
  const bool er_markor = i > 0 ? tekst[i] == '.' : std::string_view("-+/=").find(tekst[i]) != std::string_view::npos;
  // A heading marker may be a run of "=" ("== Kjeller" is a level-2 heading).
  std::size_t slutt = i;
  if (i == 0 && tekst[0] == '=')
    while (slutt + 1 < tekst.size() && tekst[slutt + 1] == '=') ++slutt;
  const bool mellomrom_etter = slutt + 1 == tekst.size() || tekst[slutt + 1] == ' ' || tekst[slutt + 1] == '\t';
  return er_markor && mellomrom_etter ? i : std::string_view::npos;
}

}  // namespace

std::string e(std::string_view tekst) {
  std::string ut;
  ut.reserve(tekst.size() + tekst.size() / 8);
  const std::size_t foran = markor(tekst);
  char forrige = '\0';
  for (std::size_t i = 0; i < tekst.size(); ++i) {
    const char c = tekst[i];
    if (i == foran) ut += '\\';
    switch (c) {
      case '"': case '#': case '$': case '*': case '<': case '>': case '@':
      case '[': case ']': case '\\': case '_': case '`':
        ut += '\\';
        break;
      case '/':
        // "//" would start a comment that swallows the rest of the line.
        if (forrige == '/') ut += '\\';
        break;
      default: break;
    }
    ut += c;
    forrige = c;
  }
  return ut;
}

std::string streng(std::string_view tekst) {
  std::string ut;
  ut.reserve(tekst.size());
  for (const char c : tekst) {
    if (c == '\\' || c == '"') ut += '\\';
    ut += c;
  }
  return ut;
}

std::string rad(const std::vector<std::string>& celler) {
  std::string ut = "(";
  for (std::size_t i = 0; i < celler.size(); ++i) {
    if (i > 0) ut += ", ";
    ut += '[';
    ut += celler[i];
    ut += ']';
  }
  return ut + "),";
}

std::string tall(double x, int desimaler) {
  std::string s = felles::fast(x, desimaler);
  std::string ut;
  if (!s.empty() && s.front() == '-') {
    ut = "\u2212";
    s.erase(0, 1);
  }
  const auto punkt = s.find('.');
  const std::string_view heltall = std::string_view(s).substr(0, punkt);
  const bool bare_siffer = heltall.find_first_not_of("0123456789") == std::string_view::npos;
  for (std::size_t i = 0; i < heltall.size(); ++i) {
    if (bare_siffer && i > 0 && (heltall.size() - i) % 3 == 0) ut += "\u202f";
    ut += heltall[i];
  }
  if (punkt != std::string::npos) {
    ut += ',';
    ut.append(s, punkt + 1);
  }
  return ut;
}

std::string i_dag() {
  using namespace std::chrono;
  const auto naa = system_clock::now();
  if (naa < system_clock::time_point{}) return "1970-01-01";
  const year_month_day dato{floor<days>(naa)};
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(dato.year()), static_cast<unsigned>(dato.month()),
                     static_cast<unsigned>(dato.day()));
}

}  // namespace lumo::rapport::typst_ut
