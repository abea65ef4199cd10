#include "felles/tall.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace lumo::felles {

std::string fast(double verdi, int desimaler) {
  // Spelled as `kort` spells it; fmt alone would write "nan" or "-nan".
  if (std::isnan(verdi)) return "NaN";
  // fmt formats from the exact binary value, so only true ties reach the even rule.
  return fmt::format("{:.{}f}", verdi, desimaler);
}

std::optional<double> tolk_tall(std::string_view tekst) {
  // from_chars takes no sign '+'; a second sign after it stays invalid.
  if (tekst.size() > 1 && tekst.front() == '+' && tekst[1] != '-' && tekst[1] != '+') tekst.remove_prefix(1);
  double v = 0;
  const auto [slutt, feil] = std::from_chars(tekst.data(), tekst.data() + tekst.size(), v);
  if (feil != std::errc() || slutt != tekst.data() + tekst.size()) return std::nullopt;
  return v;
}

Siffer korteste_siffer(double verdi) {
  Siffer s;
  char buf[64];
  auto [slutt, ec] = std::to_chars(buf, buf + sizeof buf, verdi, std::chars_format::scientific);
  std::string tekst(buf, slutt);
  std::size_t i = 0;
  if (tekst[i] == '-') {
    s.negativ = true;
    ++i;
  }
  const auto e = tekst.find('e');
  for (; i < e; ++i)
    if (tekst[i] != '.') s.siffer += tekst[i];
  s.eksponent = std::atoi(tekst.c_str() + e + 1);
  return s;
}

std::string kort(double verdi) {
  if (std::isnan(verdi)) return "NaN";
  if (std::isinf(verdi)) return verdi < 0 ? "-inf" : "inf";
  if (verdi == 0) return std::signbit(verdi) ? "-0" : "0";
  const Siffer s = korteste_siffer(verdi);
  std::string ut = s.negativ ? "-" : "";
  const int n = static_cast<int>(s.siffer.size());
  if (s.eksponent < 0) {
    ut += "0.";
    ut.append(static_cast<std::size_t>(-s.eksponent - 1), '0');
    ut += s.siffer;
  } else if (s.eksponent + 1 >= n) {
    ut += s.siffer;
    ut.append(static_cast<std::size_t>(s.eksponent + 1 - n), '0');
  } else {
    ut += s.siffer.substr(0, static_cast<std::size_t>(s.eksponent + 1));
    ut += '.';
    ut += s.siffer.substr(static_cast<std::size_t>(s.eksponent + 1));
  }
  return ut;
}

}  // namespace lumo::felles
