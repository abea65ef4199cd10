#include "kjor/resultat.hpp"

#include <algorithm>

#include "data/kategori.hpp"
#include "kjor/maaned.hpp"

namespace lumo::kjor {

namespace {

// Sum of a series over each month's hours, in kWh. Hours past the year count as December.
std::array<double, 12> per_maaned(const std::vector<double>& serie) {
  std::array<double, 12> sum{};
  for (std::size_t m = 0; m < 12; ++m) {
    // December also takes any hours past the year.
    const std::size_t slutt = m == 11 ? serie.size() : std::min(serie.size(), klima::maanedsgrenser[m + 1]);
    for (std::size_t i = klima::maanedsgrenser[m]; i < slutt; ++i) sum[m] += serie[i];
  }
  for (double& s : sum) s /= 1000;
  return sum;
}

std::vector<double> hver_time(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> sum(std::min(a.size(), b.size()));
  for (std::size_t i = 0; i < sum.size(); ++i) sum[i] = a[i] + b[i];
  return sum;
}

}  // namespace

Maanedsverdier maanedsverdier(const motor::Timeserie& ts, const klima::Vaerdata& vaer) {
  Maanedsverdier m;
  m.maaned = maanedsnavn;
  m.romoppvarming = per_maaned(ts.romoppvarming);
  m.ventilasjonsvarme = per_maaned(ts.ventilasjonsvarme);
  m.varmtvann = per_maaned(ts.varmtvann);
  // Pairs of series are added hour by hour before the month is summed.
  m.vifter_pumper = per_maaned(hver_time(ts.vifter, ts.pumper));
  m.belysning = per_maaned(ts.belysning);
  m.utstyr = per_maaned(ts.utstyr);
  m.kjoling = per_maaned(hver_time(ts.romkjoling, ts.ventilasjonskjoling));
  m.utetemperatur = vaer.maanedsmiddeltemperatur();
  return m;
}

Sammendrag Resultat::sammendrag() const {
  Sammendrag s;
  s.navn = lost.navn;
  s.kategori = data::nokkel(lost.kategori);
  s.byggeaar = lost.byggeaar;
  s.oppvarmet_bra = lost.oppvarmet_bra;
  s.klimasted = klimasted;
  s.referanseklima = "Oslo";
  s.varmetapsbudsjett = &varmetapsbudsjett;
  s.energibudsjett = &energibudsjett;
  s.netto_spesifikk = energibudsjett.netto_totalt / lost.oppvarmet_bra;
  s.levert = &levert;
  s.energikarakter = &energikarakter;
  s.effektbehov = &effektbehov;
  s.forutsetninger = &lost.forutsetninger;
  s.merknader = &merknader;
  s.maanedsverdier = maanedsverdier(timeserie, vaerdata);
  return s;
}

}  // namespace lumo::kjor
