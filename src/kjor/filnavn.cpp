#include "kjor/filnavn.hpp"

#include "felles/tekst.hpp"

namespace lumo::kjor {

std::string filnavnvennlig(std::string_view tekst) {
  std::string ut;
  for (const char32_t c : felles::tegn(tekst)) {
    if (c == U'Æ' || c == U'Å') {
      ut += 'A';
    } else if (c == U'æ' || c == U'å') {
      ut += 'a';
    } else if (c == U'Ø') {
      ut += 'O';
    } else if (c == U'ø') {
      ut += 'o';
    } else if (c < 0x80) {
      const char a = static_cast<char>(c);
      if (a >= 'A' && a <= 'Z')
        ut += static_cast<char>(a - 'A' + 'a');
      else if ((a >= 'a' && a <= 'z') || (a >= '0' && a <= '9'))
        ut += a;
      else
        ut += '-';
    } else if (felles::er_alfanumerisk(c)) {
      ut += felles::utf8(c);
    } else {
      ut += '-';
    }
  }
  const auto start = ut.find_first_not_of('-');
  if (start == std::string::npos) return {};
  const auto slutt = ut.find_last_not_of('-');
  return ut.substr(start, slutt - start + 1);
}

std::string katalognavn(std::string_view bygningsnavn, const std::filesystem::path& fil) {
  std::string navn = filnavnvennlig(bygningsnavn);
  if (navn.empty()) navn = filnavnvennlig(fil.stem().string());
  return navn.empty() ? "bygning" : navn;
}

}  // namespace lumo::kjor
