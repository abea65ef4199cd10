// Files lumo writes that a user may also keep or edit by hand: generated descriptions and
// supplements. A checksum of the body in the header tells a file lumo may replace (its
// own, untouched) from one it must leave alone (someone else's, or edited since).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace lumo::kjor {

// The last line of the header: "# Sjekksum: {16 hex digits}\n", over `kropp`, the text
// that follows the line.
std::string sjekksumlinje(std::string_view kropp);

// The same over a body that comes in pieces; `linje` has the same width for any body, so
// a placeholder can be written first and replaced once the body is through.
struct Sjekksum {
  uint64_t verdi = 0xcbf29ce484222325ull;  // FNV-1a, 64 bits
  void legg_til(std::string_view tekst);
  std::string linje() const;
};

enum class Utfil {
  finnes_ikke,  // nothing there: write freely
  uendret,      // lumo's own file (begins with the mark), checksum matches
  endret,       // begins with the mark, but its checksum is missing or does not match
  fremmed,      // anything else: someone else's file, unreadable, not a regular file
};

// What lies at `sti`, for a file whose first line begins with `merke`.
Utfil undersok(const std::filesystem::path& sti, std::string_view merke);

// Whether `a` and `b` name the same existing file.
bool samme_fil(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace lumo::kjor
