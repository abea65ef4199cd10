#include "rapport/json.hpp"

#include <cmath>

#include "felles/tall.hpp"

namespace lumo::rapport {

std::string json_tall(double verdi) {
  if (!std::isfinite(verdi)) return "null";
  if (verdi == 0) return std::signbit(verdi) ? "-0.0" : "0.0";
  const double storrelse = std::fabs(verdi);
  if (storrelse >= 1e-5 && storrelse < 1e16) {
    std::string ut = felles::kort(verdi);
    if (ut.find('.') == std::string::npos) ut += ".0";
    return ut;
  }
  const felles::Siffer s = felles::korteste_siffer(verdi);
  std::string ut = s.negativ ? "-" : "";
  ut += s.siffer[0];
  if (s.siffer.size() > 1) {
    ut += '.';
    ut.append(s.siffer, 1);
  }
  ut += s.eksponent < 0 ? "e-" : "e+";
  ut += std::to_string(std::abs(s.eksponent));
  return ut;
}

std::string json_tekst(std::string_view tekst) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string ut;
  ut.reserve(tekst.size() + 2);
  ut += '"';
  for (const char c : tekst) {
    switch (c) {
      case '"': ut += "\\\""; break;
      case '\\': ut += "\\\\"; break;
      case '\b': ut += "\\b"; break;
      case '\f': ut += "\\f"; break;
      case '\n': ut += "\\n"; break;
      case '\r': ut += "\\r"; break;
      case '\t': ut += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          ut += "\\u00";
          ut += hex[(c >> 4) & 0xf];
          ut += hex[c & 0xf];
        } else {
          ut += c;
        }
    }
  }
  ut += '"';
  return ut;
}

void JsonSkriver::innrykk(std::size_t dybde) { tekst.append(2 * dybde, ' '); }

// Every value and every member name passes here first: inside a container it starts
// a new line (after a comma when something came before); after a name it goes on
// the same line.
void JsonSkriver::foer_verdi() {
  if (etter_nokkel_) {
    etter_nokkel_ = false;
    return;
  }
  if (nivaer_.empty()) return;
  if (nivaer_.back().har_innhold) tekst += ',';
  nivaer_.back().har_innhold = true;
  tekst += '\n';
  innrykk(nivaer_.size());
}

void JsonSkriver::nokkel(std::string_view navn) {
  foer_verdi();
  tekst += json_tekst(navn);
  tekst += ": ";
  etter_nokkel_ = true;
}

void JsonSkriver::start_objekt() {
  foer_verdi();
  tekst += '{';
  nivaer_.push_back({true, false});
}

void JsonSkriver::start_liste() {
  foer_verdi();
  tekst += '[';
  nivaer_.push_back({false, false});
}

void JsonSkriver::slutt(char tegn) {
  const bool hadde_innhold = nivaer_.back().har_innhold;
  nivaer_.pop_back();
  if (hadde_innhold) {
    tekst += '\n';
    innrykk(nivaer_.size());
  }
  tekst += tegn;
}

void JsonSkriver::slutt_objekt() { slutt('}'); }
void JsonSkriver::slutt_liste() { slutt(']'); }

void JsonSkriver::tall(double verdi) {
  foer_verdi();
  tekst += json_tall(verdi);
}

void JsonSkriver::heltall(int64_t verdi) {
  foer_verdi();
  tekst += std::to_string(verdi);
}

void JsonSkriver::streng(std::string_view verdi) {
  foer_verdi();
  tekst += json_tekst(verdi);
}

void JsonSkriver::sannhet(bool verdi) {
  foer_verdi();
  tekst += verdi ? "true" : "false";
}

void JsonSkriver::null() {
  foer_verdi();
  tekst += "null";
}

}  // namespace lumo::rapport
