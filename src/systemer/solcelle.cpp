#include "systemer/solcelle.hpp"

#include <algorithm>

#include "klima/epw.hpp"
#include "klima/sol.hpp"
#include "modell/bygning.hpp"
#include "motor/iso52016.hpp"
#include "systemer/oppsett.hpp"

namespace lumo::systemer::solcelle {
namespace {

// The simulation always delivers 8760 hours; a shorter series reads as zero beyond its end.
double ved(const std::vector<double>& serie, std::size_t t) {
  return t < serie.size() ? serie[t] : 0.0;
}

}  // namespace

Solcelleresultat beregn(const modell::Solcelle& solcelle, const klima::Vaerdata& vaer,
                        const motor::Timeserie& serie, const Systemoppsett& oppsett,
                        double albedo) {
  return fra_innstraaling(
      solcelle, klima::innstraaling_aar(vaer, solcelle.helning, solcelle.orientering, albedo),
      serie, oppsett);
}

Solcelleresultat fra_innstraaling(const modell::Solcelle& solcelle,
                                  const std::vector<double>& innstraaling,
                                  const motor::Timeserie& s, const Systemoppsett& oppsett) {
  // 3. Electricity drawn per unit of space and hot-water heat by the electric sources.
  double e = 0, c = 0;
  for (const Kildeandel& k : oppsett.kilder) {
    if (k.baerer != Energibaerer::Elektrisitet) continue;
    e += k.andel_rom / std::max(k.spf, 1e-9);
    c += k.andel_tappevann / std::max(k.spf, 1e-9);
  }
  const double kjoling_spf = std::max(oppsett.kjoling_spf, 1e-9);

  Solcelleresultat ut;
  ut.timeverdier.resize(klima::timer_per_aar);
  double sum_p = 0, sum_o = 0, sum_x = 0;
  for (std::size_t t = 0; t < klima::timer_per_aar; ++t) {
    // Multiplied in this order, factor by factor, so that results agree to the last bit.
    const double p =
        ved(innstraaling, t) * solcelle.areal * solcelle.virkningsgrad * solcelle.ytelsesfaktor;
    const double u = (ved(s.romkjoling, t) + ved(s.ventilasjonskjoling, t)) / kjoling_spf +
                     ved(s.varmtvann, t) * c + ved(s.romoppvarming, t) * e + ved(s.belysning, t) +
                     ved(s.utstyr, t) + ved(s.vifter, t) + ved(s.pumper, t);
    const double o = std::min(p, u);
    ut.timeverdier[t] = p;
    sum_p += p;
    sum_o += o;
    sum_x += p - o;
  }
  ut.produksjon = sum_p / 1000;
  ut.egenbruk = sum_o / 1000;
  ut.eksport = sum_x / 1000;
  return ut;
}

}  // namespace lumo::systemer::solcelle
