#include <algorithm>

#include "motor/iso52016.hpp"
#include "systemer/oppsett.hpp"

namespace lumo::systemer {
namespace {

enum class Tap { Ingen, Distribusjon, Tappevann };
enum class Forsyning { Rom, Ventilasjon, Tappevann, Kjoling, Elektrisitet };

struct Postdef {
  const char* nr;
  const char* navn;
  std::vector<double> motor::Timeserie::*serie;
  Tap tap;
  Forsyning forsyning;
  bool klimaavhengig;
};

const Postdef postdefinisjoner[] = {
    {"1a", "Romoppvarming", &motor::Timeserie::romoppvarming, Tap::Distribusjon, Forsyning::Rom, true},
    {"1b", "Ventilasjonsvarme", &motor::Timeserie::ventilasjonsvarme, Tap::Distribusjon,
     Forsyning::Ventilasjon, true},
    {"2", "Varmtvann", &motor::Timeserie::varmtvann, Tap::Tappevann, Forsyning::Tappevann, false},
    {"3a", "Romkjøling", &motor::Timeserie::romkjoling, Tap::Ingen, Forsyning::Kjoling, true},
    {"3b", "Ventilasjonskjøling", &motor::Timeserie::ventilasjonskjoling, Tap::Ingen,
     Forsyning::Kjoling, true},
    {"4a", "Vifter", &motor::Timeserie::vifter, Tap::Ingen, Forsyning::Elektrisitet, false},
    {"4b", "Pumper", &motor::Timeserie::pumper, Tap::Ingen, Forsyning::Elektrisitet, false},
    {"5", "Belysning", &motor::Timeserie::belysning, Tap::Ingen, Forsyning::Elektrisitet, false},
    {"6", "Teknisk utstyr", &motor::Timeserie::utstyr, Tap::Ingen, Forsyning::Elektrisitet, false},
};

struct Leveranse {
  double andel;
  Energibaerer baerer;
  double faktor;
};

std::vector<Leveranse> leveranser(Forsyning forsyning, const Systemoppsett& oppsett) {
  std::vector<Leveranse> ut;
  const auto fra_kildene = [&](double Kildeandel::*andel) {
    for (const Kildeandel& k : oppsett.kilder) ut.push_back({k.*andel, k.baerer, k.spf});
  };
  switch (forsyning) {
    case Forsyning::Rom: fra_kildene(&Kildeandel::andel_rom); break;
    case Forsyning::Ventilasjon: fra_kildene(&Kildeandel::andel_ventilasjon); break;
    case Forsyning::Tappevann: fra_kildene(&Kildeandel::andel_tappevann); break;
    case Forsyning::Kjoling: ut.push_back({1.0, Energibaerer::Elektrisitet, oppsett.kjoling_spf}); break;
    case Forsyning::Elektrisitet: ut.push_back({1.0, Energibaerer::Elektrisitet, 1.0}); break;
  }
  return ut;
}

Energipost beregn_post(const Postdef& def, const motor::Timeserie& serie,
                       const Systemoppsett& oppsett) {
  Energipost p;
  p.nr = def.nr;
  p.navn = def.navn;
  p.klimaavhengig = def.klimaavhengig;

  // 1. Hourly powers in W over one hour each: the sum is Wh.
  double sum = 0;
  for (double w : serie.*def.serie) sum += w;
  p.netto = sum / 1000;

  // 2. A distribution loss share of 1 or more would leave nothing delivered.
  switch (def.tap) {
    case Tap::Distribusjon: {
      const double f = oppsett.distribusjon_tap_uoppvarmet;
      p.tap = p.netto * f / std::max(1 - f, 1e-6);
      break;
    }
    case Tap::Tappevann: p.tap = oppsett.tappevann_tap_andel * p.netto; break;
    case Tap::Ingen: p.tap = 0; break;
  }
  p.brutto = p.netto + p.tap;

  // 3–4. Shares at or below 10⁻⁹ take no part, not even as an empty carrier entry.
  for (const Leveranse& l : leveranser(def.forsyning, oppsett)) {
    if (!(l.andel > 1e-9)) continue;
    const double tilfort = l.andel * p.brutto / std::max(l.faktor, 1e-9);
    p.tilfort += tilfort;
    legg_til(p.baerere, l.baerer, tilfort);
  }

  // 5.
  p.spf = p.tilfort > 1e-9 ? p.brutto / p.tilfort : 0.0;
  return p;
}

}  // namespace

void legg_til(std::vector<Baererandel>& andeler, Energibaerer baerer, double energi) {
  auto funnet = std::find_if(andeler.begin(), andeler.end(),
                             [&](const Baererandel& b) { return b.baerer == baerer; });
  if (funnet != andeler.end())
    funnet->energi += energi;
  else
    andeler.push_back({baerer, energi});
}

Energibudsjett energibudsjett(const motor::Timeserie& serie, const Systemoppsett& oppsett) {
  Energibudsjett b;
  for (const Postdef& def : postdefinisjoner) b.poster.push_back(beregn_post(def, serie, oppsett));
  for (const Energipost& p : b.poster) {
    b.netto_totalt += p.netto;
    b.brutto_totalt += p.brutto;
    b.tilfort_totalt += p.tilfort;
  }
  return b;
}

}  // namespace lumo::systemer
