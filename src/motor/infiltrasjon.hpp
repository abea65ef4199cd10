// Infiltration through the envelope's leaks, common to the hourly simulation and the
// heat-loss budget.
#pragma once

namespace lumo::modell::lost {
struct Lost;
}

namespace lumo::motor {

struct Infiltrasjonsgrunnlag {
  double e = 0;  // wind-shielding coefficient: 0.03, 0.07 or 0.10
  double d = 1;  // divisor for the pressure imbalance of unbalanced ventilation
};

// e from the shielding class; D = 1 + (15/e) · (|q_su − q_ex| / (V · n50))² when
// V · n50 > 1e-9, else 1.
Infiltrasjonsgrunnlag infiltrasjonsgrunnlag(const modell::lost::Lost& lost);

}  // namespace lumo::motor
