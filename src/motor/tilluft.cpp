#include "motor/tilluft.hpp"

#include <algorithm>

#include "modell/lost/lost.hpp"

namespace lumo::motor {

Tilluft tilluft(const modell::lost::Lost& lost, double t_ute, double t_forrige, double h_ve,
                bool ventilasjonstid) {
  Tilluft ut;
  ut.temperatur = t_ute;
  if (lost.ventilasjonstype == modell::VentilasjonType::balansert) {
    const double gjenvunnet = t_ute + lost.gjenvinning * (t_forrige - t_ute);
    // Recovery never lifts the supply above its set-point, nor above outdoor air that is
    // already warmer than that.
    ut.temperatur = t_ute < gjenvunnet ? std::min(gjenvunnet, std::max(lost.tilluft, t_ute))
                                       : gjenvunnet;
  }
  if (lost.varmebatteri && ut.temperatur < lost.tilluft) {
    ut.varme = (lost.tilluft - ut.temperatur) * h_ve;
    ut.temperatur = lost.tilluft;
  } else if (lost.kjolebatteri && ventilasjonstid && ut.temperatur > lost.tilluft_kjoling) {
    ut.kjoling = (ut.temperatur - lost.tilluft_kjoling) * h_ve;
    ut.temperatur = lost.tilluft_kjoling;
  }
  return ut;
}

}  // namespace lumo::motor
