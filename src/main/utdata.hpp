// The files `beregn` writes for one building: the results, the optional Enova file, the
// report and its PDF.
#pragma once

#include <filesystem>
#include <iosfwd>

#include "kjor/resultat.hpp"
#include "main/cli.hpp"

namespace lumo::main {

// Writes into `katalog`, in this order: resultat.json, maaned.csv, timeserie.csv (unless
// --ingen-timeserie), enova-2014.xml (with --enova-xml), the report files, and then,
// unless --ingen-pdf, compiles rapport.pdf and prints "Rapport: <path>" to `logg`.
// Every file replaces an earlier one only once written whole; the first failure stops.
void skriv_utdata(const Beregn& arg, const std::filesystem::path& katalog, const kjor::Resultat& resultat,
                  const kjor::Scenarioresultater& scenarioer, std::ostream& logg);

}  // namespace lumo::main
