#include "kjor/generert.hpp"

#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <optional>
#include <system_error>

namespace lumo::kjor {

namespace {

constexpr std::string_view sjekksum_start = "# Sjekksum: ";

}  // namespace

// FNV-1a: enough to notice an edit; nothing here guards against forgery.
void Sjekksum::legg_til(std::string_view tekst) {
  for (const char c : tekst) {
    verdi ^= static_cast<unsigned char>(c);
    verdi *= 0x100000001b3ull;
  }
}

std::string Sjekksum::linje() const { return fmt::format("{}{:016x}\n", sjekksum_start, verdi); }

std::string sjekksumlinje(std::string_view kropp) {
  Sjekksum s;
  s.legg_til(kropp);
  return s.linje();
}

Utfil undersok(const std::filesystem::path& sti, std::string_view merke) {
  std::error_code ec;
  const auto status = std::filesystem::symlink_status(sti, ec);
  if (status.type() == std::filesystem::file_type::not_found) return Utfil::finnes_ikke;
  if (ec || !std::filesystem::is_regular_file(sti, ec)) return Utfil::fremmed;
  std::ifstream fil(sti, std::ios::binary);
  std::string linje;
  if (!std::getline(fil, linje) || !linje.starts_with(merke)) return Utfil::fremmed;

  // The last checksum line of the leading comment block covers everything after it; the
  // file is read in pieces, so even a large one costs no memory.
  std::optional<std::string> sum;
  Sjekksum h;
  const auto legg_til = [&](std::string_view tekst) { h.legg_til(tekst); };
  while (fil.peek() == '#') {
    if (!std::getline(fil, linje)) break;
    if (linje.starts_with(sjekksum_start)) {
      sum = linje + "\n";
      h = Sjekksum{};
    } else {
      legg_til(linje);
      legg_til("\n");
    }
  }
  if (!sum) return Utfil::endret;
  std::array<char, 1 << 16> buffer{};
  while (fil.read(buffer.data(), buffer.size()) || fil.gcount() > 0)
    legg_til(std::string_view(buffer.data(), static_cast<std::size_t>(fil.gcount())));
  if (fil.bad()) return Utfil::fremmed;
  return *sum == h.linje() ? Utfil::uendret : Utfil::endret;
}

bool samme_fil(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

}  // namespace lumo::kjor
