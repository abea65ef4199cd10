#include "rapport/klimakilde.hpp"

#include <fmt/format.h>

#include <filesystem>

#include "felles/tekst.hpp"
#include "rapport/typst_ut.hpp"

namespace lumo::rapport {

Klimakilde klimakilde(const kjor::Resultat& r) {
  const auto& epw = r.bygning.klima.epw;
  const auto& v = r.vaerdata;
  if (!epw)
    return {Klimakildetype::tmy, fmt::format("{}, typisk år 1991–2020 (TMY)", r.klimasted),
            "Klimadata: TMY for norske kommuner basert på CERRA 1991–2020 (CC-BY-4.0)."};
  const std::string fil = std::filesystem::path(*epw).filename().string();
  if (felles::til_smaa(v.datakilde) == "syntetisk")
    return {Klimakildetype::syntetisk, fmt::format("{}, syntetisk demonstrasjonsår", r.klimasted),
            fmt::format("Klimadata: syntetisk demonstrasjonsår fra filen «{}», laget av lumo for demonstrasjon. "
                        "Det er ikke målte data og beskriver ikke noe virkelig sted.",
                        fil)};
  std::string sted = v.sted;
  if (!v.land.empty() && v.land != "-") sted += (sted.empty() ? "" : ", ") + v.land;
  return {Klimakildetype::epw, fmt::format("{}, egen EPW-fil", r.klimasted),
          fmt::format("Klimadata: egen EPW-fil «{}» (LOCATION {}, {}° N, {}° Ø).", fil,
                      sted.empty() ? "uten navn" : sted, typst_ut::tall(v.breddegrad, 2),
                      typst_ut::tall(v.lengdegrad, 2))};
}

}  // namespace lumo::rapport
