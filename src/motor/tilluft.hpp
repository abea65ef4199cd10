// Supply-air temperature after heat recovery and the supply-air heater or cooling coil.
#pragma once

namespace lumo::modell::lost {
struct Lost;
}

namespace lumo::motor {

struct Tilluft {
  double temperatur = 0;  // °C entering the zone
  double varme = 0;       // W from the supply-air heater
  double kjoling = 0;     // W taken by the cooling coil
};

// `t_forrige` is the zone air of the previous hour (the extract air), `h_ve` the
// ventilation conductance (W/K) and `ventilasjonstid` whether the hour is an operating
// day inside the ventilation's operating hours.
Tilluft tilluft(const modell::lost::Lost& lost, double t_ute, double t_forrige, double h_ve,
                bool ventilasjonstid);

}  // namespace lumo::motor
