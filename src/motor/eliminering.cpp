#include "motor/eliminering.hpp"

#include <cmath>

namespace lumo::motor {

bool kan_elimineres(std::span<const Del> deler, double c_z, double h_inf) {
  // Every pivot is then at least about min(K, 7.63·A)/5 ≥ 2e-10, far from the dense
  // solver's 1e-14 floor, and the matrix is symmetric and diagonally dominant, so the
  // dense solver never swaps rows. The bounds are kept low: a surface with a U-value of
  // 0 (floored to 1e-6) must not send a whole year through the cubic dense solver.
  if (deler.empty() || !(c_z >= 0) || !(h_inf >= 0) || !std::isfinite(c_z) ||
      !std::isfinite(h_inf))
    return false;
  for (const Del& d : deler) {
    if (!(d.areal >= 1e-9) || !std::isfinite(d.areal) || !(d.konduktans >= 1e-9) ||
        !std::isfinite(d.konduktans) || d.antall_noder < 2 || d.antall_noder > 5 ||
        d.kapasiteter.size() != d.antall_noder)
      return false;
    for (double c : d.kapasiteter)
      if (!(c >= 0) || !std::isfinite(c)) return false;
  }
  return true;
}

Eliminering elimineringsgrunnlag(std::span<const Del> deler, std::size_t n) {
  Eliminering e;
  e.kjeder.reserve(deler.size());
  e.grunnlosning.assign(n, 0.0);
  double s00 = 0, s01 = 0, s11 = 0, sum_areal = 0;
  for (const Del& del : deler) sum_areal += del.areal;
  for (const Del& del : deler) {
    Eliminering::Kjede k;
    k.forste = del.forste_node;
    k.antall = del.antall_noder;
    k.konduktans = del.konduktans;
    k.ytre_konduktans = del.ytre_konduktans;
    k.absorpsjon = del.er_vindu ? 0.0 : del.areal * del.absorptans;
    k.andel = del.areal / sum_areal;
    k.himmelfaktor = del.himmelfaktor;
    k.b_faktor = del.b_faktor;
    k.innstraaling = del.innstraaling->data();
    k.har_sone = del.sone.has_value();
    k.sone = del.sone.value_or(0);
    k.mot = del.mot;
    k.c = h_ci * del.areal;
    k.d = h_ri * del.areal;
    const std::size_t m = k.antall;
    std::array<double, 5> diag{};
    for (std::size_t j = 0; j < m; ++j) {
      k.kap[j] = del.kapasiteter[j] / tidssteg;
      diag[j] = k.kap[j];
    }
    diag[0] += del.ytre_konduktans;
    for (std::size_t j = 0; j + 1 < m; ++j) {
      diag[j] += del.konduktans;
      diag[j + 1] += del.konduktans;
    }
    diag[m - 1] += (h_ci + h_ri) * del.areal;

    double pivot = diag[0];
    k.invers[0] = 1 / pivot;
    for (std::size_t j = 1; j < m; ++j) {
      k.ledd[j] = del.konduktans / pivot;
      pivot = diag[j] - k.ledd[j] * del.konduktans;
      k.invers[j] = 1 / pivot;
    }
    k.respons[m - 1] = k.invers[m - 1];
    for (std::size_t j = m - 1; j-- > 0;)
      k.respons[j] = del.konduktans * k.respons[j + 1] * k.invers[j];

    const double w = k.respons[m - 1];
    s00 += k.c - k.c * k.c * w;
    s01 -= k.c * k.d * w;
    s11 += k.d - k.d * k.d * w;
    e.kjeder.push_back(k);
  }
  e.s00_deler = s00;
  e.s01 = s01;
  e.s11 = s11;
  return e;
}

void ny_time(Eliminering& e, const Kontekst& k, std::span<const double> forrige) {
  // The same terms as absorbert_sol and indre_tilskudd, written out over the copied
  // element data.
  const double indre_last = 0.6 * k.phi_int + k.phi_sol;
  double p0 = 0, p1 = 0;
  double* u = e.grunnlosning.data();
  for (const Eliminering::Kjede& kj : e.kjeder) {
    const std::size_t f = kj.forste, m = kj.antall;
    const double rand =
        randtemperatur(kj.mot, kj.himmelfaktor, kj.har_sone, kj.sone, kj.b_faktor, k);
    std::array<double, 5> y{};
    for (std::size_t j = 0; j < m; ++j) y[j] = kj.kap[j] * forrige[f + j];
    y[0] += kj.ytre_konduktans * rand + kj.absorpsjon * kj.innstraaling[k.time];
    y[m - 1] += kj.andel * indre_last;
    for (std::size_t j = 1; j < m; ++j) y[j] += kj.ledd[j] * y[j - 1];
    double neste = y[m - 1] * kj.invers[m - 1];
    u[f + m - 1] = neste;
    const double indre = neste;
    for (std::size_t j = m - 1; j-- > 0;) {
      neste = (y[j] + kj.konduktans * neste) * kj.invers[j];
      u[f + j] = neste;
    }
    p0 += kj.c * indre;
    p1 += kj.d * indre;
  }
  e.p0 = p0;
  e.p1 = p1;
}

Luftpar los(const Eliminering& e, const Kontekst& k, double forrige_luft, double phi) {
  const double s00 = (k.c_z / tidssteg + k.h_inf + k.h_ve) + e.s00_deler;
  const double g0 = luftnode_last(k, forrige_luft, phi) + e.p0;
  const double g1 = e.p1;
  // Eliminate the radiant node, then back-substitute.
  const double s00_red = s00 - e.s01 * e.s01 / e.s11;
  const double g0_red = g0 - e.s01 * g1 / e.s11;
  Luftpar par;
  par.luft = g0_red / s00_red;
  par.straaling = (g1 - e.s01 * par.luft) / e.s11;
  return par;
}

void fyll_noder(const Eliminering& e, Luftpar par, std::span<double> noder) {
  noder[0] = par.luft;
  noder[1] = par.straaling;
  const double* u = e.grunnlosning.data();
  for (const Eliminering::Kjede& kj : e.kjeder) {
    const double strom = kj.c * par.luft + kj.d * par.straaling;
    for (std::size_t j = 0; j < kj.antall; ++j)
      noder[kj.forste + j] = u[kj.forste + j] + strom * kj.respons[j];
  }
}

}  // namespace lumo::motor
