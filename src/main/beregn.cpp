#include <fmt/format.h>

#include <iostream>
#include <optional>
#include <set>
#include <system_error>

#include "felles/feil.hpp"
#include "felles/fil.hpp"
#include "inndata/toml_inn.hpp"
#include "kjor/kjor.hpp"
#include "kjor/skriv_bygning.hpp"
#include "kjor/utdatasett.hpp"
#include "main/program.hpp"
#include "modell/kontroll/kontroll.hpp"
#include "modell/toml_bygning.hpp"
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

  // A model's numbers get the same range checks as a written description (with a
  // supplement the merge has already decoded and checked them).
  if (innlest.fra_modell && !arg.tillegg)
    felles::med_kontekst(
        "modellen gir en ugyldig bygningsbeskrivelse; lag beskrivelsen med `lumo import` og "
        "rett verdien der, eller rett den med en tilleggsfil (-t)",
        [&] { modell::bygning_fra_tre(modell::til_tre(bygning)); });

  // 4. Output directory.
  const std::filesystem::path katalog = utdatakatalog(arg, bygning);
  kjor::Utdatasett sett(katalog);  // a second run into the directory fails here, at once

  // 5. A building imported from a BIM model: its generated description beside the results.
  if (innlest.fra_modell) {
    const auto sti = katalog / "bygning.toml";
    const std::string tekst = kjor::skriv_bygning(bygning, innlest.merknader, arg.fil, arg.tillegg);
    felles::med_kontekst(fmt::format("skriver {}", sti.string()),
                         [&] { felles::skriv_fil_atomisk(sti, tekst); });
    logg << fmt::format("Bygningsbeskrivelsen fra modellen: {}\n", sti.string());
  }

  // Every alternative is merged and resolved before the climate is fetched, so that a
  // mistake in the description is reported before a download can fail.
  struct Alternativ {
    std::string navn;  // empty for the main alternative
    std::string hva;   // "«bygning»" or "scenario «navn»", for messages
    modell::Bygning bygning;
    modell::lost::Lost lost;
  };
  std::vector<Alternativ> alternativer;
  const auto legg_til = [&](std::string navn, std::string hva, modell::Bygning b) {
    auto lost = felles::med_kontekst(fmt::format("beregner {}", hva),
                                     [&] { return modell::lost::Lost::fra(b, dk); });
    alternativer.push_back({std::move(navn), std::move(hva), std::move(b), std::move(lost)});
  };
  legg_til("", fmt::format("«{}»", bygning.bygning.navn), bygning);
  if (!arg.uten_scenarier)
    for (const auto& scenario : bygning.scenario)
      legg_til(scenario.navn, fmt::format("scenario «{}»", scenario.navn),
               inndata::slaa_sammen_scenario(bygning, scenario));

  // 6. One weather year for every alternative.
  logg << "Henter klimadata …\n";
  const kjor::Klimavalg klima = kjor::hent_klima(bygning);

  // 7–8. The main alternative, then the scenarios; any failure names the alternative.
  std::optional<kjor::Resultat> hoved;
  kjor::Scenarioresultater scenarioer;
  for (auto& alt : alternativer) {
    logg << (alt.navn.empty() ? fmt::format("Beregner {} …\n", bygning.bygning.navn)
                              : fmt::format("Beregner scenario «{}» …\n", alt.navn));
    auto r = felles::med_kontekst(fmt::format("beregner {}", alt.hva), [&] {
      return kjor::kjor_med_klima(alt.bygning, dk, std::move(alt.lost), klima.vaerdata,
                                  klima.klimasted, klima.er_referanse);
    });
    if (alt.navn.empty()) {
      hoved = std::move(r);
    } else {
      if (auto m = kjor::klimaendring_merknad(bygning, alt.bygning, alt.navn, klima.klimasted))
        hoved->merknader.push_back(std::move(*m));
      scenarioer.emplace_back(alt.navn, std::move(r));
    }
  }
  kjor::Resultat& resultat = *hoved;

  // 9–10. The output files, the report and its PDF.
  skriv_utdata(arg, sett, resultat, scenarioer, logg);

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
