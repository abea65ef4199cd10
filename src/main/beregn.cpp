#include <fmt/format.h>

#include <iostream>
#include <set>
#include <system_error>
#include <thread>

#include "felles/feil.hpp"
#include "felles/fil.hpp"
#include "felles/samtidig.hpp"
#include "inndata/toml_inn.hpp"
#include "kjor/kjor.hpp"
#include "kjor/skriv_bygning.hpp"
#include "main/beregn.hpp"
#include "main/program.hpp"
#include "main/utdata.hpp"
#include "modell/kontroll/kontroll.hpp"

namespace lumo::main {

namespace {

// The output directory of a run over one file: `--ut`, else ut/<the building's name>.
std::filesystem::path utdatakatalog(const Beregn& arg, const modell::Bygning& bygning) {
  return arg.ut ? *arg.ut : std::filesystem::path("ut") / kjor::filnavnvennlig(bygning.bygning.navn);
}

void opprett_katalog(const std::filesystem::path& katalog) {
  std::error_code ec;
  std::filesystem::create_directories(katalog, ec);
  if (ec)
    throw felles::Feil(fmt::format("kan ikke opprette utdatakatalogen {}", katalog.string()),
                       felles::systemmelding(ec.value()));
}

// 7–8. The main alternative and the scenarios, each merged onto the description, all
// with the one weather year. They are independent and run side by side on up to
// `traader` threads; the progress lines, the results and a failure come in the order
// of a run one by one.
Beregnet beregn_alternativer(const data::Datakilde& dk, const Beregn& arg, const modell::Bygning& bygning,
                             const kjor::Klimavalg& klima, unsigned traader, std::ostream& logg) {
  const auto kjor_alternativ = [&](const modell::Bygning& alternativ) {
    return kjor::kjor_med_klima(alternativ, dk, modell::lost::Lost::fra(alternativ, dk), *klima.vaerdata,
                                klima.klimasted, klima.er_referanse);
  };
  const auto& scenarioer = bygning.scenario;
  const std::size_t antall_scenarioer = arg.uten_scenarier ? 0 : scenarioer.size();
  std::vector<std::function<kjor::Resultat()>> oppgaver;
  oppgaver.emplace_back([&] { return kjor_alternativ(bygning); });
  for (std::size_t i = 0; i < antall_scenarioer; ++i)
    oppgaver.emplace_back(
        [&, i] { return kjor_alternativ(inndata::slaa_sammen_scenario(bygning, scenarioer[i])); });
  felles::Samtidig<kjor::Resultat> samtidig(std::move(oppgaver), traader);

  logg << fmt::format("Beregner {} …\n", bygning.bygning.navn);
  Beregnet b{samtidig.hent(0), {}};
  for (std::size_t i = 0; i < antall_scenarioer; ++i) {
    logg << fmt::format("Beregner scenario «{}» …\n", scenarioer[i].navn);
    b.scenarioer.emplace_back(scenarioer[i].navn, samtidig.hent(i + 1));
  }
  return b;
}

}  // namespace

Beregnet beregn_bygning(const Bygningskjoring& k, std::ostream& logg, std::ostream& ut) {
  const Beregn& arg = k.arg;

  // 1–3. The building, its notes and the check's findings.
  const kjor::Innlest innlest = kjor::les_modell(k.fil, arg.tillegg);
  const modell::Bygning& bygning = innlest.bygning;
  for (const auto& m : innlest.merknader) logg << fmt::format("  · {}\n", m);
  const auto mangler = modell::kontroller(bygning);
  for (const auto& mangel : mangler) logg << fmt::format("  ! {}: {}\n", mangel.felt, mangel.melding);

  // 4. Output directory.
  const std::filesystem::path katalog = k.velg_katalog(bygning);
  opprett_katalog(katalog);

  // 5. A building imported from a BIM model: its generated description beside the results.
  if (innlest.fra_modell) {
    const auto sti = katalog / "bygning.toml";
    const std::string tekst = kjor::skriv_bygning(bygning, innlest.merknader, k.fil, arg.tillegg);
    felles::med_kontekst(fmt::format("skriver {}", sti.string()),
                         [&] { felles::skriv_fil_atomisk(sti, tekst); });
    logg << fmt::format("Bygningsbeskrivelsen fra modellen: {}\n", sti.string());
  }

  // 6. One weather year for every alternative.
  logg << "Henter klimadata …\n";
  const kjor::Klimavalg klima = kjor::hent_klima(bygning, k.klimalager);

  // 7–8.
  Beregnet b = beregn_alternativer(k.dk, arg, bygning, klima, k.traader, logg);

  // 9–10. The output files, the report and its PDF.
  skriv_utdata(arg, katalog, b.resultat, b.scenarioer, logg);

  // 11. Notes of the run that the check did not already show.
  std::set<std::string> vist;
  for (const auto& mangel : mangler) vist.insert(mangel.melding);
  for (const auto& m : b.resultat.merknader)
    if (!vist.contains(m)) logg << fmt::format("  ! {}\n", m);

  // 12–13.
  kjor::skriv_sammendrag(ut, b.resultat, b.scenarioer);
  ut.flush();
  logg << fmt::format("Filer skrevet til {}\n", katalog.string());
  return b;
}

unsigned antall_traader(const Beregn& arg) {
  if (arg.jobber > 0) return arg.jobber;
  return std::max(1u, std::thread::hardware_concurrency());
}

void beregn(const data::Datakilde& dk, const Beregn& arg, std::ostream& ut) {
  if (arg.filer.size() > 1) return beregn_portefolje(dk, arg, ut);
  kjor::Klimalager klimalager;
  const Bygningskjoring k{
      .dk = dk,
      .arg = arg,
      .fil = arg.fil,
      .velg_katalog = [&](const modell::Bygning& bygning) { return utdatakatalog(arg, bygning); },
      .klimalager = klimalager,
      .traader = antall_traader(arg),
  };
  beregn_bygning(k, std::cerr, ut);
}

}  // namespace lumo::main
