/*
 * Sums the building's heat-loss conductances and divides each by the heated floor area, also
 * keeping the three W/K totals. The terms are transmission by building part, thermal bridges,
 * infiltration, and ventilation after heat recovery.
 */
#include "motor/varmetap.hpp"

#include "modell/lost/lost.hpp"
#include "motor/infiltrasjon.hpp"
#include "motor/nettverk.hpp"

namespace lumo::motor {

Varmetapsbudsjett Varmetapsbudsjett::beregn(const modell::lost::Lost& lost) {
  using modell::FlateType;

  // 1. Surface terms by building part; windows count as windows whatever their type.
  double vegger = 0, tak = 0, gulv = 0, vinduer = 0;
  for (const modell::LostFlate& f : lost.flater) {
    // Surfaces toward an unheated zone are weighted by their b-factor, and all others count in
    // full; for example, 10 m² at U 0.2 with b 0.5 gives 1 W/K.
    const double b = f.mot == modell::Mot::uoppvarmet ? f.b_faktor : 1.0;
    const double ledd = f.areal * f.u_konstruksjon * b;
    // A non-window surface of a type other than wall, roof or floor enters none of the sums.
    if (f.er_vindu)
      vinduer += ledd;
    else if (f.type == FlateType::vegg)
      vegger += ledd;
    else if (f.type == FlateType::tak)
      tak += ledd;
    else if (f.type == FlateType::gulv)
      gulv += ledd;
  }

  // 2. Thermal bridges.
  const double h_kb = lost.kuldebroer;

  // 3. Infiltration, reduced by the pressure imbalance of unbalanced ventilation.
  const Infiltrasjonsgrunnlag grunnlag = infiltrasjonsgrunnlag(lost);
  const double a_fl = lost.oppvarmet_bra, v = lost.oppvarmet_volum;
  // q is luftmengde scaled by the heated floor area, the total supply flow.
  const double q = lost.luftmengde * a_fl;
  // n_inf is in air changes per hour; times volume and the air heat capacity in Wh/(m³·K) it
  // becomes W/K. Example: e 0.07, n50 3, d 1 gives 0.21/h, and with 300 m³ that is 21 W/K.
  const double n_inf = grunnlag.e * lost.n50 / grunnlag.d;
  const double h_inf = n_inf * v * luft_varmekapasitet;

  // 4. Ventilation after heat recovery.
  const double h_ve = (1 - lost.gjenvinning) * q * luft_varmekapasitet;

  // 5. Per m² heated floor area.
  Varmetapsbudsjett v_b;
  v_b.vegger = vegger / a_fl;
  v_b.tak = tak / a_fl;
  v_b.gulv = gulv / a_fl;
  v_b.vinduer_dorer = vinduer / a_fl;
  v_b.kuldebroer = h_kb / a_fl;
  // The W/K transmission total further down adds the same parts before they are divided by the
  // area.
  v_b.transmisjon = v_b.vinduer_dorer + (v_b.tak + v_b.vegger + v_b.gulv) + v_b.kuldebroer;
  v_b.infiltrasjon = h_inf / a_fl;
  v_b.klimaskjerm = v_b.transmisjon + v_b.infiltrasjon;
  v_b.ventilasjon = h_ve / a_fl;
  v_b.totalt = v_b.klimaskjerm + v_b.ventilasjon;
  v_b.transmisjon_w_per_k = vegger + tak + gulv + vinduer + h_kb;
  v_b.infiltrasjon_w_per_k = h_inf;
  v_b.ventilasjon_w_per_k = h_ve;
  return v_b;
}

}  // namespace lumo::motor
