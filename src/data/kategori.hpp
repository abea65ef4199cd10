// The thirteen building categories.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace lumo::data {

enum class Kategori {
  Smaahus,
  Boligblokk,
  Barnehage,
  Kontorbygg,
  Skolebygg,
  Universitet,
  Sykehus,
  Sykehjem,
  Hotell,
  Idrettsbygg,
  Forretningsbygg,
  Kulturbygg,
  Industribygg,
};

// Keys in enumeration order (the spelling of the description and the reference files).
inline constexpr std::array<std::string_view, 13> kategori_nokler = {
    "smaahus",   "boligblokk", "barnehage",   "kontorbygg",      "skolebygg",
    "universitet", "sykehus",  "sykehjem",    "hotell",          "idrettsbygg",
    "forretningsbygg", "kulturbygg", "industribygg"};

inline constexpr std::string_view nokkel(Kategori k) {
  return kategori_nokler[static_cast<std::size_t>(k)];
}

inline std::optional<Kategori> kategori_fra_nokkel(std::string_view s) {
  for (std::size_t i = 0; i < kategori_nokler.size(); ++i)
    if (kategori_nokler[i] == s) return static_cast<Kategori>(i);
  return std::nullopt;
}

}  // namespace lumo::data
