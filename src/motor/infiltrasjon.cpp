#include "motor/infiltrasjon.hpp"

#include <cmath>

#include "modell/lost/lost.hpp"

namespace lumo::motor {

Infiltrasjonsgrunnlag infiltrasjonsgrunnlag(const modell::lost::Lost& lost) {
  using modell::VentilasjonType;
  Infiltrasjonsgrunnlag g;
  g.e = lost.skjerming == modell::Skjerming::skjermet ? 0.03
        : lost.skjerming == modell::Skjerming::utsatt ? 0.10
                                                      : 0.07;
  // Exhaust air leaves through the fans; only balanced ventilation supplies as much.
  const double q_ex =
      lost.ventilasjonstype == VentilasjonType::naturlig ? 0 : lost.luftmengde * lost.oppvarmet_bra;
  const double q_su = lost.ventilasjonstype == VentilasjonType::balansert ? q_ex : 0;
  const double v = lost.oppvarmet_volum;
  if (v * lost.n50 > 1e-9) {
    const double x = std::abs(q_su - q_ex) / (v * lost.n50);
    g.d = 1 + (15 / g.e) * (x * x);
  }
  return g;
}

}  // namespace lumo::motor
