// Reading a weather year and the irradiance on one plane for a whole year.
#include <benchmark/benchmark.h>

#include "klima/epw.hpp"
#include "klima/sol.hpp"
#include "klima/syntetisk.hpp"

namespace {

const std::string& aar_tekst() {
  static const std::string tekst = lumo::klima::syntetisk_epw({});
  return tekst;
}

void LesVaerdata(benchmark::State& state) {
  const auto& tekst = aar_tekst();
  for (auto _ : state) benchmark::DoNotOptimize(lumo::klima::Vaerdata::fra_tekst(tekst));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * tekst.size()));
}
BENCHMARK(LesVaerdata)->Unit(benchmark::kMillisecond);

void InnstraalingAar(benchmark::State& state) {
  const auto v = lumo::klima::Vaerdata::fra_tekst(aar_tekst());
  for (auto _ : state) benchmark::DoNotOptimize(lumo::klima::innstraaling_aar(v, 90, 180, 0.2));
}
BENCHMARK(InnstraalingAar)->Unit(benchmark::kMicrosecond);

void LesOgInnstraaling(benchmark::State& state) {
  const auto& tekst = aar_tekst();
  for (auto _ : state) {
    const auto v = lumo::klima::Vaerdata::fra_tekst(tekst);
    benchmark::DoNotOptimize(lumo::klima::innstraaling_aar(v, 35, 200, 0.2));
  }
}
BENCHMARK(LesOgInnstraaling)->Unit(benchmark::kMillisecond);

void SyntetiskAar(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(lumo::klima::syntetisk_epw({}));
}
BENCHMARK(SyntetiskAar)->Unit(benchmark::kMillisecond);

}  // namespace
