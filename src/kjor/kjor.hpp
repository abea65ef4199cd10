// The calculation run: the weather year, one alternative through the whole chain,
// the console summary.
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/datakilde.hpp"
#include "kjor/filnavn.hpp"
#include "kjor/klimalager.hpp"
#include "kjor/les_modell.hpp"
#include "kjor/maaned.hpp"
#include "kjor/resultat.hpp"

namespace lumo::kjor {

struct Klimavalg {
  std::shared_ptr<const klima::Vaerdata> vaerdata;  // never empty
  std::string klimasted;
  bool er_referanse = false;  // the place is the reference climate Oslo
};

// The weather year of a description: its EPW file, else its municipality, else the
// municipality nearest its position, else Oslo, from the climate archive. The second
// form takes the year from the run's store, reading it there on first use.
Klimavalg hent_klima(const modell::Bygning& bygning);
Klimavalg hent_klima(const modell::Bygning& bygning, Klimalager& lager);

// The note for a scenario whose [klima] changes the weather year (file, municipality or
// position): the year is fetched once and shared by all alternatives. None otherwise.
std::optional<std::string> klimaendring_merknad(const modell::Bygning& hoved,
                                                const modell::Bygning& scenario,
                                                std::string_view scenarionavn,
                                                std::string_view klimasted);

// Notes on hours of the weather year the reader took as they stand.
std::vector<std::string> vaermerknader(const klima::Vaerdata& vaerdata);

// Runs one alternative from its resolved model to the assembled result.
Resultat kjor_med_klima(const modell::Bygning& bygning, const data::Datakilde& dk,
                        modell::Lost lost, klima::Vaerdata vaerdata, std::string klimasted,
                        bool er_referanse);

// The extra heat the simulation gets: hot-water losses and distribution losses
// released in the unheated zones, the rest of the hot-water losses in the heated zone.
motor::Tilleggsvarme tilleggsvarme(const modell::Lost& lost, const systemer::Systemoppsett& oppsett);

// The console summary of the main result and the scenarios.
void skriv_sammendrag(std::ostream& ut, const Resultat& resultat,
                      const Scenarioresultater& scenarioer);

}  // namespace lumo::kjor
