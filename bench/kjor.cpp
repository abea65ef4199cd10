// One alternative through the whole calculation, and writing its result files.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "kjor/kjor.hpp"
#include "klima/syntetisk.hpp"
#include "rapport/csv_ut.hpp"
#include "rapport/json_ut.hpp"

namespace {

const char* hus = R"([bygning]
navn = "Ytelseshus"
kategori = "smaahus"
byggeaar = 1992
oppvarmet_bra = 148.0

[[flate]]
navn = "Yttervegg"
type = "vegg"
areal = 140.0
u_verdi = 0.25
orientering = 180.0

[[flate]]
navn = "Tak"
type = "tak"
areal = 80.0
u_verdi = 0.18

[[flate]]
navn = "Gulv"
type = "gulv"
areal = 76.0
u_verdi = 0.25
mot = "grunn"
omkrets = 35.0

[[flate]]
navn = "Vegg mot garasje"
type = "vegg"
areal = 15.0
u_verdi = 0.3
mot = "uoppvarmet"
sone = "Garasje"

[[sone]]
navn = "Garasje"
volum = 60.0
[[sone.flate]]
navn = "Garasjevegger"
type = "vegg"
areal = 42.0
u_verdi = 0.6

[[vindu]]
navn = "Sør"
areal = 2.4
antall = 4.0
orientering = 180.0

[[vindu]]
navn = "Nord"
areal = 1.2
antall = 4.0

[[oppvarming.kilde]]
type = "luft_luft_vp"
andel_rom = 0.6

[solcelle]
areal = 20.0
)";

struct Oppsett {
  lumo::modell::Bygning bygning = lumo::modell::bygning_fra_tekst(hus);
  lumo::data::Datakilde dk;
  lumo::klima::Vaerdata vaer = lumo::klima::Vaerdata::fra_tekst(lumo::klima::syntetisk_epw({}));
};

const Oppsett& oppsett() {
  static const Oppsett o;
  return o;
}

void EttAlternativ(benchmark::State& state) {
  const auto& o = oppsett();
  for (auto _ : state)
    benchmark::DoNotOptimize(lumo::kjor::kjor_med_klima(
        o.bygning, o.dk, lumo::modell::lost::Lost::fra(o.bygning, o.dk), o.vaer, "Oslo", true));
}
BENCHMARK(EttAlternativ)->Unit(benchmark::kMillisecond);

void Resultatfiler(benchmark::State& state) {
  const auto& o = oppsett();
  const auto r = lumo::kjor::kjor_med_klima(o.bygning, o.dk, lumo::modell::lost::Lost::fra(o.bygning, o.dk),
                                            o.vaer, "Oslo", true);
  const auto katalog = std::filesystem::temp_directory_path() / "lumo-ytelse-kjor";
  std::filesystem::create_directories(katalog);
  for (auto _ : state) {
    lumo::rapport::json_ut::skriv(r, katalog / "resultat.json");
    lumo::rapport::csv_ut::maanedsverdier(r, katalog / "maaned.csv");
    lumo::rapport::csv_ut::timeserie(r, katalog / "timeserie.csv");
  }
  std::filesystem::remove_all(katalog);
}
BENCHMARK(Resultatfiler)->Unit(benchmark::kMillisecond);

}  // namespace
