// The result of one calculated alternative and its output views.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "klima/epw.hpp"
#include "merking/skala.hpp"
#include "modell/bygning.hpp"
#include "modell/kontroll/kontroll.hpp"
#include "modell/lost/lost.hpp"
#include "motor/iso52016.hpp"
#include "motor/varmetap.hpp"
#include "systemer/systemer.hpp"
#include "systemer/solcelle.hpp"

namespace lumo::kjor {

// Monthly values, January first: energies in kWh, the outdoor temperature in °C.
struct Maanedsverdier {
  std::array<std::string_view, 12> maaned{};
  std::array<double, 12> romoppvarming{};
  std::array<double, 12> ventilasjonsvarme{};
  std::array<double, 12> varmtvann{};
  std::array<double, 12> vifter_pumper{};
  std::array<double, 12> belysning{};
  std::array<double, 12> utstyr{};
  std::array<double, 12> kjoling{};
  std::array<double, 12> utetemperatur{};
};

// A view of a result for output; it points into the result and lives no longer.
struct Sammendrag {
  std::string_view navn;
  std::string_view kategori;
  int32_t byggeaar = 0;
  double oppvarmet_bra = 0;
  std::string_view klimasted;
  std::string_view referanseklima;
  const motor::Varmetapsbudsjett* varmetapsbudsjett = nullptr;
  const systemer::Energibudsjett* energibudsjett = nullptr;
  double netto_spesifikk = 0;
  const systemer::Levert* levert = nullptr;
  const merking::Energikarakter* energikarakter = nullptr;
  const systemer::Effektbehov* effektbehov = nullptr;
  const std::vector<modell::Forutsetning>* forutsetninger = nullptr;
  const std::vector<std::string>* merknader = nullptr;
  Maanedsverdier maanedsverdier;
};

struct Resultat {
  modell::Bygning bygning;  // as calculated (a scenario's changes merged)
  modell::lost::Lost lost;
  merking::Energikarakter energikarakter;
  klima::Vaerdata vaerdata;
  std::string klimasted;
  motor::Timeserie timeserie;
  systemer::Systemoppsett systemoppsett;
  systemer::Energibudsjett energibudsjett;
  systemer::Levert levert;
  std::vector<std::string> merknader;
  std::optional<systemer::solcelle::Solcelleresultat> solcelle;
  motor::Varmetapsbudsjett varmetapsbudsjett;
  systemer::Effektbehov effektbehov;
  // The model check's findings, then the plausibility findings, with their keys; their
  // messages are also in `merknader`.
  std::vector<modell::Mangel> kontrollfunn;

  Sammendrag sammendrag() const;
};

// The monthly sums of a year's hourly series and the weather's monthly means.
Maanedsverdier maanedsverdier(const motor::Timeserie& ts, const klima::Vaerdata& vaer);

// The scenarios' results as (name, result), in the order of the description.
using Scenarioresultater = std::vector<std::pair<std::string, Resultat>>;

}  // namespace lumo::kjor
