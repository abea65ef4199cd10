/*
 * Assembles one hour's network as a dense implicit-Euler system and solves it with lin::los_her.
 * Row 0 is the air node and row 1 the radiant node, followed by each element's chain from its
 * outer to its inner node. The helpers supply the boundary temperature, the absorbed sun, the
 * inner-surface gains and the air-node load that enter the right-hand side.
 */
#include "motor/nettverk.hpp"

#include "motor/lin.hpp"

namespace lumo::motor {

double randtemperatur(const Del& del, const Kontekst& k) {
  return randtemperatur(del.mot, del.himmelfaktor, del.sone.has_value(), del.sone.value_or(0),
                        del.b_faktor, k);
}

double absorbert_sol(const Del& del, const Kontekst& k) {
  if (del.er_vindu) return 0;
  return del.areal * del.absorptans * (*del.innstraaling)[k.time];
}

double indre_tilskudd(const Del& del, const Kontekst& k) {
  // Each inner node gets its area share of 60 % of the internal gains plus phi_sol; the other 40 %
  // goes to the air node in luftnode_last. Example: 10 of 200 m² with phi_int 1000 W and phi_sol
  // 400 W gives 0.05·(600+400) = 50 W.
  return del.areal / k.sum_areal * (0.6 * k.phi_int + k.phi_sol);
}

double luftnode_last(const Kontekst& k, double forrige_luft, double phi) {
  return k.c_z / tidssteg * forrige_luft + k.h_inf * k.t_ute + k.h_ve * k.t_tilluft +
         0.4 * k.phi_int + phi;
}

std::vector<double> Kontekst::los(std::span<const double> forrige, double phi) const {
  std::vector<double> a(n * n, 0.0), b(n, 0.0);
  auto A = [&](std::size_t r, std::size_t c) -> double& { return a[r * n + c]; };

  double sum_ci = 0, sum_ri = 0;
  for (const Del& d : deler) {
    sum_ci += h_ci * d.areal;
    sum_ri += h_ri * d.areal;
  }
  // The air node's capacity over the step, infiltration, ventilation and convection to every inner
  // surface all go on its diagonal.
  A(0, 0) = c_z / tidssteg + h_inf + h_ve + sum_ci;
  b[0] = luftnode_last(*this, forrige[0], phi);
  // The radiant node has no capacity or source (b[1] stays 0), so it solves to the h_ri·area
  // weighted mean of the inner surfaces.
  A(1, 1) = sum_ri;
  for (const Del& d : deler) {
    const std::size_t l = d.indre_node();
    A(0, l) = -h_ci * d.areal;
    A(1, l) = -h_ri * d.areal;
  }

  for (const Del& d : deler) {
    const std::size_t f = d.forste_node, l = d.indre_node();
    for (std::size_t i = 0; i < d.antall_noder; ++i) {
      const double c = d.kapasiteter[i] / tidssteg;
      // Implicit Euler: the node's capacity per step goes on the diagonal and, times last hour's
      // temperature, on the right-hand side.
      A(f + i, f + i) += c;
      b[f + i] += c * forrige[f + i];
    }
    A(f, f) += d.ytre_konduktans;
    b[f] += d.ytre_konduktans * randtemperatur(d, *this) + absorbert_sol(d, *this);
    // Couples neighbours along the chain, giving four links for a five-node element and one for a
    // window.
    for (std::size_t j = f; j < l; ++j) {
      A(j, j) += d.konduktans;
      A(j + 1, j + 1) += d.konduktans;
      A(j, j + 1) -= d.konduktans;
      A(j + 1, j) -= d.konduktans;
    }
    // The inner surface couples back to the air and radiant nodes, mirroring the entries placed in
    // rows 0 and 1.
    A(l, l) += (h_ci + h_ri) * d.areal;
    A(l, 0) -= h_ci * d.areal;
    A(l, 1) -= h_ri * d.areal;
    b[l] += indre_tilskudd(d, *this);
  }

  lin::los_her(a, b);
  return b;
}

}  // namespace lumo::motor
