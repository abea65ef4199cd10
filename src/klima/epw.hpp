// One weather year in the EnergyPlus Weather (EPW) format: 8760 hourly records.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lumo::klima {

// The largest weather file read: a real EPW year is about 1.5 MB.
inline constexpr std::uintmax_t maks_epw_storrelse = 50'000'000;

// Hours of the year; hour 0 is the first hour of 1 January, the year has no leap day.
inline constexpr std::size_t timer_per_aar = 8760;

// First hour of each month (index 0 = January) and the end of December; the same
// month blocks are used wherever hours are summed by month.
inline constexpr std::array<std::size_t, 13> maanedsgrenser = {
    0, 744, 1416, 2160, 2880, 3624, 4344, 5088, 5832, 6552, 7296, 8016, 8760};

// Month of an hour index, 0 (January) … 11 (December); hours past the year count as December.
constexpr int maaned_for_time(std::size_t time) {
  int m = 0;
  while (m < 11 && time >= maanedsgrenser[static_cast<std::size_t>(m) + 1]) ++m;
  return m;
}

struct Soltimer;  // klima/sol.hpp

struct Vaerdata {
  // From the LOCATION line.
  std::string sted;         // city, trimmed
  std::string land;         // country, trimmed
  std::string datakilde;    // the data source field, trimmed ("Syntetisk" for lumo's made-up years)
  double breddegrad = 0;    // degrees, north positive
  double lengdegrad = 0;    // degrees, east positive
  double tidssone = 0;      // hours from UTC
  double hoyde = 0;         // m above sea level

  // Hourly series, 8760 values each. Radiation in Wh/m² per hour (= mean W/m²).
  std::vector<double> temperatur;          // dry bulb, °C
  std::vector<double> relativ_fuktighet;   // %
  std::vector<double> globalstraaling;     // global horizontal
  std::vector<double> direktestraaling;    // direct normal
  std::vector<double> diffusstraaling;     // diffuse horizontal
  std::vector<double> himmelstraaling;     // horizontal infrared from the sky
  std::vector<double> vind;                // wind speed, m/s

  // Hours the reader took as they stand, counted for a note: a field that did not parse
  // (read as 0), and the dry-bulb temperature 99.9 °C, the format's missing-value marker.
  std::size_t timer_med_uleste_felt = 0;
  std::size_t timer_uten_temperatur = 0;

  // The sun of each hour, when worked out in advance for a year that many planes and
  // alternatives share (`klima::beregn_soltimer`); copies share it.
  std::shared_ptr<const Soltimer> soltimer;

  // Reads an EPW file. Errors: "leser <sti>" over the system's message (or over "er ikke
  // en vanlig fil" or a size above `maks_epw_storrelse`), or
  // "tolker <sti>" over the parse error.
  static Vaerdata fra_fil(const std::filesystem::path& sti);

  // Parses a whole EPW text. Errors: "EPW mangler LOCATION-linje",
  // "første linje er ikke en gyldig LOCATION-linje", "EPW inneholder N timer, forventet 8760".
  static Vaerdata fra_tekst(std::string_view tekst);

  double aarsmiddeltemperatur() const;
  std::array<double, 12> maanedsmiddeltemperatur() const;
  // Heating degree-days (K·day) below `basis` °C, from daily mean temperatures.
  double graddager(double basis) const;
};

// Raw bytes as text: as they are when valid UTF-8, else each byte read as Latin-1.
std::string avkod(std::string_view bytes);

}  // namespace lumo::klima
