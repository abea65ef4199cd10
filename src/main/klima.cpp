#include <fmt/format.h>

#include <ostream>

#include "felles/tall.hpp"
#include "kjor/maaned.hpp"
#include "klima/tmy.hpp"
#include "main/program.hpp"

namespace lumo::main {

void klima(const data::Datakilde&, const Klima& arg, std::ostream& ut) {
  // 1. The list; a municipality given as well is ignored.
  if (arg.liste) {
    std::string tekst;
    for (const auto& navn : klima::kommuner()) tekst += navn + "\n";
    ut << tekst;
    return;
  }

  // 2. Key figures of one municipality, Oslo by default.
  const auto v = klima::for_kommune(arg.kommune.value_or("Oslo"));
  double global = 0;
  for (double g : v.globalstraaling) global += g;

  using felles::fast;
  std::string tekst = fmt::format("{}  ({}° N, {}° Ø, {} moh.)\n", v.sted, fast(v.breddegrad, 4),
                                  fast(v.lengdegrad, 4), fast(v.hoyde, 0));
  tekst += fmt::format("Årsmiddeltemperatur   {} °C\n", fast(v.aarsmiddeltemperatur(), 1));
  tekst += fmt::format("Graddager under 17 °C {}\n", fast(v.graddager(17.0), 0));
  tekst += fmt::format("Global solinnstråling  {} kWh/(m²·år)\n", fast(global / 1000, 0));
  tekst += "\nMånedsmiddeltemperatur, °C\n";
  const auto middel = v.maanedsmiddeltemperatur();
  for (std::size_t m = 0; m < 12; ++m)
    tekst += fmt::format("  {}  {:>6}\n", kjor::maanedsnavn[m], fast(middel[m], 1));
  ut << tekst;
}

}  // namespace lumo::main
