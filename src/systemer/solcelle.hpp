// Photovoltaic production over the weather year, split into own use and export.
#pragma once

#include <vector>

namespace lumo::modell {
struct Solcelle;
}
namespace lumo::klima {
struct Vaerdata;
}
namespace lumo::motor {
struct Timeserie;
}

namespace lumo::systemer {
struct Systemoppsett;
}

namespace lumo::systemer::solcelle {

struct Solcelleresultat {
  std::vector<double> timeverdier;  // W, 8760 hours
  double produksjon = 0;            // kWh/år
  double egenbruk = 0;              // kWh/år used in the same hour
  double eksport = 0;               // kWh/år above the hour's electricity use
};

// Never fails; a series of `serie` shorter than 8760 hours reads as zero beyond its end.
Solcelleresultat beregn(const modell::Solcelle& solcelle, const klima::Vaerdata& vaer,
                        const motor::Timeserie& serie, const Systemoppsett& oppsett,
                        double albedo);

// The same from the hourly irradiance on the panel's plane (W/m², hour 0 first).
Solcelleresultat fra_innstraaling(const modell::Solcelle& solcelle,
                                  const std::vector<double>& innstraaling,
                                  const motor::Timeserie& serie, const Systemoppsett& oppsett);

}  // namespace lumo::systemer::solcelle
