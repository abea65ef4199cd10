// Typed decoding of TOML tables with messages that name the line, column and key.
//
// Every decoding function throws a Feil whose single message has the form
// "linje L, kolonne K: …" so a user can go straight to the spot.
#pragma once

#include <toml++/toml.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumo::felles::tomlx {

// Parses TOML text; a syntax error becomes "linje L, kolonne K: <description>".
toml::table parse(std::string_view tekst);

// A table being decoded, with its dotted key path for messages ("" at the root).
struct Tabell {
  const toml::table* t;
  std::string sti;
};

Tabell rot(const toml::table& t);
std::string full_nokkel(const Tabell& tab, std::string_view nokkel);

// "linje L, kolonne K: melding" for the position of `node` (or of `tab` when null).
[[noreturn]] void feil_ved(const toml::node* node, const Tabell& tab, std::string melding);

const toml::node* finn(const Tabell& tab, std::string_view nokkel);

// The physical range a number must lie in: min…maks, min itself excluded when `min_aapen`.
// A value outside is refused with "«nokkel» = v er utenfor gyldig område …", naming the
// range and its unit.
struct Omraade {
  double min = 0;
  double maks = 0;
  std::string_view enhet = "";
  bool min_aapen = false;
};

// "0.01–10 W/(m²K)", or "over 0 til og med 10 m" when the minimum is excluded.
std::string beskriv(const Omraade& omraade);
bool innenfor(double verdi, const Omraade& omraade);

double krev_tall(const Tabell& tab, std::string_view nokkel, const Omraade& omraade);
std::optional<double> tall(const Tabell& tab, std::string_view nokkel, const Omraade& omraade);
double tall_eller(const Tabell& tab, std::string_view nokkel, double standard,
                  const Omraade& omraade);
std::optional<std::vector<double>> tall_liste(const Tabell& tab, std::string_view nokkel,
                                              std::optional<std::size_t> antall,
                                              const Omraade& omraade);
std::vector<double> krev_tall_liste(const Tabell& tab, std::string_view nokkel,
                                    std::optional<std::size_t> antall, const Omraade& omraade);
// Exactly one number per range, each in its own range.
std::optional<std::vector<double>> tall_liste(const Tabell& tab, std::string_view nokkel,
                                              std::span<const Omraade> omraader);

double krev_tall(const Tabell& tab, std::string_view nokkel);
std::optional<double> tall(const Tabell& tab, std::string_view nokkel);
double tall_eller(const Tabell& tab, std::string_view nokkel, double standard);

int64_t krev_heltall(const Tabell& tab, std::string_view nokkel, int64_t min, int64_t maks);
std::optional<int64_t> heltall(const Tabell& tab, std::string_view nokkel, int64_t min, int64_t maks);

std::string krev_tekst(const Tabell& tab, std::string_view nokkel);
std::optional<std::string> tekst(const Tabell& tab, std::string_view nokkel);

std::optional<bool> sannhet(const Tabell& tab, std::string_view nokkel);

// An array of numbers; `antall` set: exactly that many.
std::vector<double> krev_tall_liste(const Tabell& tab, std::string_view nokkel,
                                    std::optional<std::size_t> antall = std::nullopt);
std::optional<std::vector<double>> tall_liste(const Tabell& tab, std::string_view nokkel,
                                              std::optional<std::size_t> antall = std::nullopt);
std::vector<std::string> tekst_liste(const Tabell& tab, std::string_view nokkel);

Tabell krev_under(const Tabell& tab, std::string_view nokkel);
std::optional<Tabell> under(const Tabell& tab, std::string_view nokkel);

// An array of tables (absent: empty). Entries are named "nokkel[i]" in messages.
std::vector<Tabell> tabell_liste(const Tabell& tab, std::string_view nokkel);
// The same where the array must be present (it may be empty).
std::vector<Tabell> krev_tabell_liste(const Tabell& tab, std::string_view nokkel);

// An enumeration value: the index of the spelling in `gyldige`. An unknown spelling
// names the value and lists the accepted ones.
std::size_t krev_valg(const Tabell& tab, std::string_view nokkel,
                      std::span<const std::string_view> gyldige);
std::optional<std::size_t> valg(const Tabell& tab, std::string_view nokkel,
                                std::span<const std::string_view> gyldige);

// Rejects every key of the table that is not in `kjente`.
void avvis_ukjente(const Tabell& tab, std::span<const std::string_view> kjente);

}  // namespace lumo::felles::tomlx
