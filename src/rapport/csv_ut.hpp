// maaned.csv and timeserie.csv: the main alternative's monthly and hourly values.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "kjor/resultat.hpp"

namespace lumo::rapport::csv_ut {

// maaned.csv: a header and the twelve months of the result's monthly values.
void maanedsverdier(const kjor::Resultat& resultat, const std::filesystem::path& sti);

// timeserie.csv: a header and one record per hour of the year, with one temperature
// column per unheated zone after the fixed columns.
void timeserie(const kjor::Resultat& resultat, const std::filesystem::path& sti);

// The zone key of a column header: æ/å → a, ø → o (either case), ASCII letters in lower
// case, other letters and numerals kept, anything else "_" ("Loft (kaldt)" → "loft__kaldt_").
std::string filnavnvennlig(std::string_view sonenavn);

}  // namespace lumo::rapport::csv_ut
