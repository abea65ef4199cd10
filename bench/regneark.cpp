// The spreadsheet import as a size-scaling family: the same sheet at two sizes, so the
// growth of time with the number of rows is visible (the second size is 8 times the first;
// a linear import takes about 8 times as long). Peak memory is measured with
// /usr/bin/time -v on `lumo import` of the same text (see README, "Hva lumo avviser").
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <string>

#include "inndata/importert.hpp"
#include "inndata/regneark.hpp"
#include "kjor/skriv_bygning.hpp"

namespace {

// A header, a building row and `rader` wall rows of about 22 bytes each.
std::string regneark(std::size_t rader) {
  std::string t = "type;navn;areal;u;orientering\nbygning;Blokk;5000;;;;boligblokk;1990\n";
  t.reserve(t.size() + rader * 24);
  for (std::size_t i = 0; i < rader; ++i) t += fmt::format("vegg;V{};10,5;0,2;180\n", i);
  return t;
}

// Reading, the read-back check and the description text: what `lumo import` does.
void RegnearkRader(benchmark::State& state) {
  const std::string tekst = regneark(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto inn = lumo::inndata::regneark::fra_tekst(tekst, "Bygning");
    lumo::inndata::utelat_ulesbare(inn);
    lumo::inndata::sjekk_bygningsdata(inn.bygning);
    benchmark::DoNotOptimize(lumo::kjor::skriv_bygning(inn.bygning, inn.merknader, "blokk.csv", std::nullopt).size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * tekst.size()));
  state.counters["rader"] = static_cast<double>(state.range(0));
}
BENCHMARK(RegnearkRader)->Arg(50'000)->Arg(400'000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
