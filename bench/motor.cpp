// One simulated year for buildings of growing size, fast path and dense reference.
#include <benchmark/benchmark.h>

#include "klima/epw.hpp"
#include "klima/syntetisk.hpp"
#include "modell/lost/lost.hpp"
#include "motor/iso52016.hpp"

namespace {

using namespace lumo;

const klima::Vaerdata& vaer() {
  static const klima::Vaerdata v = klima::Vaerdata::fra_tekst(klima::syntetisk_epw({}));
  return v;
}

modell::LostFlate flate(double areal, double u, double helning, double orientering,
                        modell::Mot mot, modell::Masseplassering plass) {
  modell::LostFlate f;
  f.areal = areal;
  f.u_verdi = f.u_konstruksjon = u;
  f.helning = helning;
  f.orientering = orientering;
  f.varmekapasitet = 50000;
  f.absorptans = 0.6;
  f.mot = mot;
  f.masseplassering = plass;
  f.b_faktor = mot == modell::Mot::uoppvarmet ? 0.5 : 1;
  return f;
}

modell::LostFlate vindu(double areal, double orientering) {
  modell::LostFlate f;
  f.areal = areal;
  f.u_verdi = f.u_konstruksjon = 0.9;
  f.helning = 90;
  f.orientering = orientering;
  f.g_eff = 0.4;
  f.skjermingsfaktor = 0.5;
  f.er_vindu = true;
  return f;
}

// A building of `antall` elements: walls and windows toward the four compass points,
// roofs, floors on the ground and walls toward an unheated zone; airing on.
modell::Lost bygning(std::size_t antall) {
  using modell::Masseplassering;
  using modell::Mot;
  modell::Lost l;
  l.oppvarmet_bra = 12.0 * static_cast<double>(antall);
  l.oppvarmet_volum = 2.6 * l.oppvarmet_bra;
  l.n50 = 1.5;
  l.ventilasjonstype = modell::VentilasjonType::balansert;
  l.luftmengde = 1.2;
  l.luftmengde_natt = 1.2;
  l.gjenvinning = 0.8;
  l.sfp = 1.5;
  l.tilluft = 19;
  l.varmebatteri = true;
  l.settpunkt_oppvarming = 21;
  l.settpunkt_natt = 19;
  l.lufting = true;
  l.settpunkt_lufting = 24;
  l.maks_luftmengde = 8;
  for (std::size_t t = 0; t < 24; ++t) {
    l.belysning[t] = t >= 7 && t < 23 ? 1.95 : 0;
    l.utstyr[t] = l.utstyr_varme[t] = 3.0;
    l.personer[t] = 1.5;
    l.varmtvann[t] = 5.1;
  }
  l.driftstider.oppvarming = {6, 22};
  l.driftstider.ventilasjon = {0, 24};
  l.soner.push_back({"bod", 20, 30, 0, 1, 0, 0});
  const double asimut[4] = {0, 90, 180, 270};
  for (std::size_t i = 0; l.flater.size() < antall; ++i) {
    const double a = asimut[i % 4];
    switch (i % 10) {
      case 0: case 1: case 2: case 3:
        l.flater.push_back(flate(18, 0.18, 90, a, Mot::ute, Masseplassering::innvendig));
        break;
      case 4: case 5: case 6:
        l.flater.push_back(vindu(3, a));
        break;
      case 7:
        l.flater.push_back(flate(30, 0.13, 0, 0, Mot::ute, Masseplassering::fordelt));
        break;
      case 8:
        l.flater.push_back(flate(30, 0.15, 180, 0, Mot::grunn, Masseplassering::innvendig));
        break;
      default: {
        auto f = flate(12, 0.3, 90, a, Mot::uoppvarmet, Masseplassering::midt);
        f.sone = 0;
        l.flater.push_back(f);
      }
    }
  }
  return l;
}

void aar(benchmark::State& state, motor::Losemetode metode) {
  const modell::Lost lost = bygning(static_cast<std::size_t>(state.range(0)));
  vaer();
  for (auto _ : state) benchmark::DoNotOptimize(motor::simuler(lost, vaer(), {}, metode));
  state.SetComplexityN(state.range(0));
}

void Rask(benchmark::State& state) { aar(state, motor::Losemetode::rask); }
void Referanse(benchmark::State& state) { aar(state, motor::Losemetode::referanse); }

BENCHMARK(Rask)->Arg(10)->Arg(25)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(Referanse)->Arg(10)->Arg(25)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

