// The heat sources, hot-water, distribution and cooling systems of a building,
// with every open value filled in.
#pragma once

#include <string>
#include <vector>

#include "data/datakilde.hpp"
#include "modell/bygning.hpp"
#include "systemer/budsjett.hpp"

namespace lumo::modell::lost {
struct Lost;
}

namespace lumo::systemer {

// One heat source as the energy budget uses it.
struct Kildeandel {
  std::string navn;            // display name of the source type
  std::string spf_kilde;       // where `spf` came from
  double andel_rom = 0;        // share of space heating, [0, 1]
  double andel_ventilasjon = 0;  // share of ventilation heating (as given, not clamped)
  double andel_tappevann = 0;  // share of hot water, [0, 1]
  double spf = 1;              // useful heat per unit of delivered energy
  Energibaerer baerer = Energibaerer::Elektrisitet;
  modell::VarmekildeType type = modell::VarmekildeType::direkte_el;
};

struct Systemoppsett {
  std::vector<Kildeandel> kilder;       // description order, then at most one direct-electric remainder
  std::vector<std::string> merknader;
  double tappevann_tap_andel = 0;       // hot-water losses as a share of the net need
  double tappevann_tap_i_sone = 0;      // share of those losses released in the heated zone
  double distribusjon_tap_uoppvarmet = 0;  // share of the heating need lost in unheated spaces
  double kjoling_spf = 3;
};

// Reads the heat-pump table once, and the weighting rules once when there is a wood
// stove; their errors are returned unchanged.
Systemoppsett sett_opp_systemer(const modell::Bygning& bygning, const modell::lost::Lost& lost,
                                const data::Datakilde& datakilde);

}  // namespace lumo::systemer
