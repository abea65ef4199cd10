#include "main/utdata.hpp"

#include <fmt/format.h>

#include <ostream>

#include "rapport/csv_ut.hpp"
#include "rapport/enova_xml.hpp"
#include "rapport/json_ut.hpp"
#include "rapport/typst_ut.hpp"

namespace lumo::main {

void skriv_utdata(const Beregn& arg, const std::filesystem::path& katalog, const kjor::Resultat& resultat,
                  const kjor::Scenarioresultater& scenarioer, std::ostream& logg) {
  rapport::json_ut::skriv(resultat, katalog / "resultat.json");
  rapport::csv_ut::maanedsverdier(resultat, katalog / "maaned.csv");
  if (!arg.ingen_timeserie) rapport::csv_ut::timeserie(resultat, katalog / "timeserie.csv");
  if (arg.enova_xml) rapport::enova_xml::skriv(resultat, katalog / "enova-2014.xml");
  rapport::typst_ut::skriv(resultat, katalog, scenarioer);
  if (!arg.ingen_pdf) {
    logg.flush();
    const auto pdf = rapport::typst_ut::kompiler(katalog);
    logg << fmt::format("Rapport: {}\n", pdf.string());
  }
}

}  // namespace lumo::main
