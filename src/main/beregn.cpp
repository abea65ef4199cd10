#include <fmt/format.h>

#include <iostream>
#include <set>
#include <system_error>

#include "felles/feil.hpp"
#include "felles/fil.hpp"
#include "inndata/toml_inn.hpp"
#include "kjor/kjor.hpp"
#include "kjor/skriv_bygning.hpp"
#include "main/program.hpp"
#include "modell/kontroll/kontroll.hpp"
#include "main/utdata.hpp"

namespace lumo::main {

namespace {

std::filesystem::path utdatakatalog(const Beregn& arg, const modell::Bygning& bygning) {
  const std::filesystem::path katalog =
      arg.ut ? *arg.ut : std::filesystem::path("ut") / kjor::filnavnvennlig(bygning.bygning.navn);
  std::error_code ec;
  std::filesystem::create_directories(katalog, ec);
  if (ec)
    throw felles::Feil(fmt::format("kan ikke opprette utdatakatalogen {}", katalog.string()),
                       felles::systemmelding(ec.value()));
  return katalog;
}

}  // namespace

void beregn(const data::Datakilde& dk, const Beregn& arg, std::ostream& ut) {
  auto& logg = std::cerr;

  // 1–3. The building, its notes and the check's findings.
  const kjor::Innlest innlest = kjor::les_modell(arg.fil, arg.tillegg);
  const modell::Bygning& bygning = innlest.bygning;
  for (const auto& m : innlest.merknader) logg << fmt::format("  · {}\n", m);
  const auto mangler = modell::kontroller(bygning);
  for (const auto& mangel : mangler) logg << fmt::format("  ! {}: {}\n", mangel.felt, mangel.melding);

  // 4. Output directory.
  const std::filesystem::path katalog = utdatakatalog(arg, bygning);

  // 5. A building imported from a BIM model: its generated description beside the results.
  if (innlest.fra_modell) {
    const auto sti = katalog / "bygning.toml";
    const std::string tekst = kjor::skriv_bygning(bygning, innlest.merknader, arg.fil, arg.tillegg);
    felles::med_kontekst(fmt::format("skriver {}", sti.string()),
                         [&] { felles::skriv_fil_atomisk(sti, tekst); });
    logg << fmt::format("Bygningsbeskrivelsen fra modellen: {}\n", sti.string());
  }

  // 6. One weather year for every alternative.
  logg << "Henter klimadata …\n";
  const kjor::Klimavalg klima = kjor::hent_klima(bygning);

  // 7. The main alternative.
  logg << fmt::format("Beregner {} …\n", bygning.bygning.navn);
  const auto kjor_alternativ = [&](const modell::Bygning& alternativ) {
    return kjor::kjor_med_klima(alternativ, dk, modell::lost::Lost::fra(alternativ, dk), klima.vaerdata,
                                klima.klimasted, klima.er_referanse);
  };
  kjor::Resultat resultat = kjor_alternativ(bygning);

  // 8. The scenarios, each merged onto the description.
  kjor::Scenarioresultater scenarioer;
  if (!arg.uten_scenarier) {
    for (const auto& scenario : bygning.scenario) {
      logg << fmt::format("Beregner scenario «{}» …\n", scenario.navn);
      scenarioer.emplace_back(scenario.navn,
                              kjor_alternativ(inndata::slaa_sammen_scenario(bygning, scenario)));
    }
  }

  // 9–10. The output files, the report and its PDF.
  skriv_utdata(arg, katalog, resultat, scenarioer, logg);

  // 11. Notes of the run that the check did not already show.
  std::set<std::string> vist;
  for (const auto& mangel : mangler) vist.insert(mangel.melding);
  for (const auto& m : resultat.merknader)
    if (!vist.contains(m)) logg << fmt::format("  ! {}\n", m);

  // 12–13.
  kjor::skriv_sammendrag(ut, resultat, scenarioer);
  ut.flush();
  logg << fmt::format("Filer skrevet til {}\n", katalog.string());
}

}  // namespace lumo::main
