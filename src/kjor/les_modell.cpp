#include "kjor/les_modell.hpp"

#include <fmt/format.h>

#include "felles/feil.hpp"
#include "felles/tekst.hpp"
#include "inndata/gbxml.hpp"
#include "inndata/ifc.hpp"
#include "inndata/importert.hpp"
#include "inndata/regneark.hpp"
#include "inndata/toml_inn.hpp"

namespace lumo::kjor {

namespace {

// The extension after the file name's last ".", in lower case; "" when there is none
// or it is not valid UTF-8.
std::string endelse(const std::filesystem::path& sti) {
  const std::string navn = sti.filename().string();
  const auto punkt = navn.rfind('.');
  if (punkt == std::string::npos) return {};
  const std::string ende = navn.substr(punkt + 1);
  if (!felles::gyldig_utf8(ende)) return {};
  return felles::til_smaa(ende);
}

// The IFC importer: takes the supplement's import options.
inndata::Importert les_ifc(const std::filesystem::path& sti, const inndata::Importvalg& valg) {
  inndata::ifc::Resultat r = inndata::ifc::les_med(sti, valg);
  return {std::move(r.bygning), std::move(r.merknader)};
}

}  // namespace

Innlest les_modell(const std::filesystem::path& sti,
                   const std::optional<std::filesystem::path>& tillegg) {
  std::optional<inndata::Tillegg> lest_tillegg;
  if (tillegg) lest_tillegg = inndata::les_tillegg(*tillegg);

  const std::string ende = endelse(sti);
  Innlest inn;
  if (ende == "toml") {
    inn.bygning = modell::les_bygning(sti);
  } else if (ende == "gbxml" || ende == "xml" || ende == "ifc" || ende == "csv") {
    inndata::Importert importert =
        ende == "csv"   ? inndata::regneark::les(sti)
        : ende == "ifc" ? les_ifc(sti, lest_tillegg ? lest_tillegg->import : inndata::Importvalg{})
                        : inndata::gbxml::les(sti);
    inn.bygning = std::move(importert.bygning);
    inn.merknader = std::move(importert.merknader);
    inn.fra_modell = true;
  } else {
    throw felles::Feil(fmt::format(
        "ukjent filtype «{}». lumo leser bygning.toml og importerer .gbxml, .ifc og .csv "
        "(regneark fra Vectorworks)",
        ende));
  }

  if (lest_tillegg) {
    if (ende != "ifc" && !lest_tillegg->import.uoppvarmede_rom.empty())
      inn.merknader.push_back("uoppvarmede_rom i tilleggsfilen brukes bare ved import fra IFC.");
    auto [flettet, umatchede] = inndata::flett_tillegg(inn.bygning, lest_tillegg->verdi);
    inn.bygning = std::move(flettet);
    for (const auto& m : umatchede)
      inn.merknader.push_back(
          fmt::format("Navnemønsteret «{}» i tilleggsfilen traff ingen oppføring i modellen.", m));
  }
  return inn;
}

}  // namespace lumo::kjor
