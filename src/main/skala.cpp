#include <fmt/format.h>

#include <cmath>
#include <ostream>

#include "felles/feil.hpp"
#include "main/program.hpp"
#include "merking/skala.hpp"

namespace lumo::main {

void skala(const data::Datakilde& dk, const Skala& arg, std::ostream& ut) {
  const auto& tabell = dk.skala();
  const auto it = tabell.kategorier.find(arg.kategori);
  if (it == tabell.kategorier.end())
    throw felles::Feil(fmt::format("ukjent kategori «{}»", arg.kategori));
  const auto k = merking::karakter(it->second, std::nan(""), arg.areal);

  std::string tekst = fmt::format("{}  (arealkorreksjon for {:.0f} m²)\n\n", it->second.navn, arg.areal);
  static constexpr std::string_view bokstaver = "ABCDEFG";
  for (std::size_t i = 0; i < 6; ++i)
    tekst += fmt::format("  {}   ≤ {:>6.1f} kWh/(m²·år)\n", bokstaver[i], k.grenser[i]);
  tekst += fmt::format("  {}   > {:>6.1f} kWh/(m²·år)\n", bokstaver[6], k.grenser[5]);
  ut << tekst;
}

}  // namespace lumo::main
