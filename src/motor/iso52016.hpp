// Hourly thermal simulation of the heated zone over one weather year: a lumped-node
// network (five nodes per opaque element, two per window, one air and one radiant
// node) whose heating or cooling power each hour holds the operative set-point.
#pragma once

#include <vector>

namespace lumo::modell::lost {
struct Lost;
}
namespace lumo::klima {
struct Vaerdata;
}

namespace lumo::motor {

// Extra heat the run feeds into the zones. Lists shorter than the model's unheated
// zones count as 0 for the missing ones.
struct Tilleggsvarme {
  std::vector<double> fast;       // W, a constant heat flow into each unheated zone
  std::vector<double> fordeling;  // per unheated zone: share of last hour's space heating
  double oppvarmet = 0;           // W, a constant heat flow into the heated zone
};

// The hourly series of the year; every series has 8760 values, hour 0 first.
struct Timeserie {
  std::vector<double> t_ute;                // °C outdoor air
  std::vector<double> t_inne;               // °C air node of the heated zone
  std::vector<double> t_operativ;           // °C mean of air and radiant node
  std::vector<double> romoppvarming;        // W space heating into the air node
  std::vector<double> ventilasjonsvarme;    // W supply-air heater
  std::vector<double> romkjoling;           // W room cooling (positive)
  std::vector<double> ventilasjonskjoling;  // W supply-air cooling coil
  std::vector<double> varmtvann;            // W hot water
  std::vector<double> vifter;               // W fans
  std::vector<double> pumper;               // W pumps
  std::vector<double> belysning;            // W lighting
  std::vector<double> utstyr;               // W equipment
  std::vector<double> soltilskudd;          // W solar gains through the windows
  std::vector<double> internlast;           // W internal heat gains
  std::vector<double> sol_horisontal;       // W/m² global horizontal irradiance
  std::vector<double> lufting;              // m³/h window airing
  std::vector<std::vector<double>> soner;   // °C air of each unheated zone, model order
};

// How each hour's network is solved. `rask` eliminates the element chains onto the air
// and radiant nodes (cost linear in the number of elements); `referanse` assembles and
// solves the whole dense system with `lin::los` every time (cubic; for checking).
enum class Losemetode { rask, referanse };

// Whether `simuler` can take the fast path for this model. Every description that passes
// the input checks can; only degenerate models built in code fall back to the dense solver.
bool kan_loses_raskt(const modell::lost::Lost& lost);

// Two warm-up passes over the first 14 days, then the recorded year.
// Fails with "singulær matrise i timesberegningen (rad N)" when a system is singular.
Timeserie simuler(const modell::lost::Lost& lost, const klima::Vaerdata& vaer,
                  Tilleggsvarme tillegg, Losemetode metode = Losemetode::rask);

}  // namespace lumo::motor
