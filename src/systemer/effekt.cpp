#include <algorithm>

#include "klima/epw.hpp"
#include "motor/iso52016.hpp"
#include "systemer/effekt.hpp"
#include "systemer/oppsett.hpp"

namespace lumo::systemer {
namespace {

struct Maks {
  double w = 0;
  uint32_t time = 0;

  // Strictly greater only: the earliest hour wins a tie.
  void se(double verdi, uint32_t t) {
    if (verdi > w) {
      w = verdi;
      time = t;
    }
  }
};

}  // namespace

Effektbehov effektbehov(const motor::Timeserie& s, const Systemoppsett& oppsett) {
  // The simulation always delivers 8760 hours; a shorter series must not be read past its end.
  std::size_t timer = klima::timer_per_aar;
  for (const auto* serie : {&s.romoppvarming, &s.ventilasjonsvarme, &s.romkjoling,
                            &s.ventilasjonskjoling, &s.varmtvann, &s.vifter, &s.pumper,
                            &s.belysning, &s.utstyr})
    timer = std::min(timer, serie->size());

  const double f = oppsett.distribusjon_tap_uoppvarmet;
  const double v = oppsett.tappevann_tap_andel;
  Maks termisk, elspesifikk, samlet;
  for (std::size_t i = 0; i < timer; ++i) {
    const double t = (s.romoppvarming[i] + s.ventilasjonsvarme[i]) / std::max(1 - f, 1e-6) +
                     s.varmtvann[i] * (1 + v) + s.romkjoling[i] + s.ventilasjonskjoling[i];
    const double e = s.vifter[i] + s.pumper[i] + s.belysning[i] + s.utstyr[i];
    const auto time = static_cast<uint32_t>(i);
    termisk.se(t, time);
    elspesifikk.se(e, time);
    samlet.se(t + e, time);
  }
  return {termisk.w, termisk.time, elspesifikk.w, elspesifikk.time, samlet.w, samlet.time};
}

}  // namespace lumo::systemer
