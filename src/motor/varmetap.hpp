// Specific heat-loss coefficients of the building, split by building part.
#pragma once

namespace lumo::modell::lost {
struct Lost;
}

namespace lumo::motor {

// The first ten in W/(m²·K) per m² heated floor area, the last three in W/K.
struct Varmetapsbudsjett {
  double vegger = 0;
  double tak = 0;
  double gulv = 0;
  double vinduer_dorer = 0;
  double kuldebroer = 0;
  double transmisjon = 0;
  double infiltrasjon = 0;
  double klimaskjerm = 0;
  double ventilasjon = 0;
  double totalt = 0;
  double transmisjon_w_per_k = 0;
  double infiltrasjon_w_per_k = 0;
  double ventilasjon_w_per_k = 0;

  // From the resolved model alone; cannot fail.
  static Varmetapsbudsjett beregn(const modell::lost::Lost& lost);
};

}  // namespace lumo::motor
