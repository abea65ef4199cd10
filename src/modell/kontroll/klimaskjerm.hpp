// The heated part's envelope summed up by kind and direction: what the compass rose of the
// report and the table of `lumo import` show, and what the plausibility checks weigh.
#pragma once

#include <array>
#include <optional>

#include "modell/bygning.hpp"

namespace lumo::modell {

// Sixteen compass sectors of 22.5°, sector 0 centred on north, then clockwise.
inline constexpr int antall_sektorer = 16;

// The sector of an azimuth in degrees (any value; 348.75 and above is north again).
int sektor(double asimut);

// The Norwegian name of a sector ("nord", "nord-nordøst", …).
std::string_view sektornavn(int sektor);

// The name of the nearest of the eight main directions ("nord", "nordøst", …).
std::string_view retningsnavn(double asimut);

struct Klimaskjerm {
  // Walls of the heated part towards outdoor air or the ground, and its windows and doors
  // (windows that lean less than 30° from the horizontal are roof lights, not in the rose).
  std::array<double, antall_sektorer> vegg{};
  std::array<double, antall_sektorer> vindu{};
  double takvinduer = 0;     // m², roof lights
  double tak = 0;            // m², roofs towards outdoor air or the ground
  double gulv = 0;           // m², floors towards outdoor air or the ground
  double mot_uoppvarmet = 0; // m², every surface towards an unheated zone
  double oppvarmet_bra = 0;  // m²
  double volum = 0;          // m³, as given or 2.4 m × BRA
  bool volum_oppgitt = false;

  // Area-weighted outward normals of every surface and window of the heated part:
  // east, north and up components, m².
  double normal_ost = 0, normal_nord = 0, normal_opp = 0;
  // Horizontal projections of the surfaces facing up and down, m².
  double projeksjon_opp = 0, projeksjon_ned = 0;
  // The sum of the normals' horizontal lengths, m²: what the east and north components
  // would add up to if every surface faced the same way.
  double loddrett = 0;

  double vegger() const;        // sum of `vegg`
  double vinduer() const;       // sum of `vindu` plus roof lights
};

// The summary of a description's heated part (unheated zones' own surfaces are not in it).
Klimaskjerm klimaskjerm(const Bygning& bygning);

}  // namespace lumo::modell
