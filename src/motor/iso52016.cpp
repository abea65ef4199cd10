#include "motor/iso52016.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <utility>

#include "felles/feil.hpp"
#include "klima/epw.hpp"
#include "klima/sol.hpp"
#include "modell/lost/lost.hpp"
#include "motor/eliminering.hpp"
#include "motor/infiltrasjon.hpp"
#include "motor/nettverk.hpp"
#include "motor/tidsplan.hpp"
#include "motor/tilluft.hpp"

namespace lumo::motor {

namespace {

using modell::Lost;
using modell::LostFlate;
using modell::Masseplassering;
using modell::Mot;

using klima::timer_per_aar;
constexpr std::size_t oppvarmingstimer = 336;  // two passes over the first 14 days first

// Quantities fixed for the whole year.
struct Aarsgrunnlag {
  std::vector<Del> deler;
  std::size_t n = 2;
  double sum_areal = 0;
  double c_z = 0;
  double h_inf = 0;
  double phi_10 = 0;
  std::array<double, 12> t_grunn{};
};

Del lag_del(const LostFlate& flate, std::size_t forste_node) {
  Del d;
  d.sone = flate.sone;
  d.areal = flate.areal;
  d.forste_node = forste_node;
  d.ytre_konduktans = 24.14 * d.areal;
  d.b_faktor = flate.b_faktor;
  d.absorptans = flate.absorptans;
  d.helning = flate.helning;
  d.himmelfaktor = (1 + std::cos(flate.helning * std::numbers::pi / 180)) / 2;
  d.g_verdi = flate.g_eff;
  d.skjermingsfaktor = flate.skjermingsfaktor;
  d.horisontfaktor = std::clamp(1 - flate.horisont / 90, 0.0, 1.0);
  d.er_vindu = flate.er_vindu;
  d.automatisk_skjerming = flate.automatisk_skjerming;
  d.mot = flate.mot == Mot::grunn        ? Rand::grunn
          : flate.mot == Mot::uoppvarmet ? Rand::uoppvarmet
                                         : Rand::ute;

  const double r = std::max(1 / std::max(flate.u_verdi, 1e-6) - r_si - r_se, 0.001);
  if (flate.er_vindu) {
    d.antall_noder = 2;
    d.kapasiteter.assign(2, 0.0);
    d.konduktans = d.areal / r;
    return d;
  }
  d.antall_noder = 5;
  const double c = flate.varmekapasitet * d.areal;
  switch (flate.masseplassering) {
    case Masseplassering::innvendig:
      d.kapasiteter = {0, 0, 0, 0, c};
      break;
    case Masseplassering::utvendig:
      d.kapasiteter = {c, 0, 0, 0, 0};
      break;
    case Masseplassering::begge:
      d.kapasiteter = {c / 2, 0, 0, 0, c / 2};
      break;
    case Masseplassering::fordelt:
      d.kapasiteter = {c / 8, c / 4, c / 4, c / 4, c / 8};
      break;
    case Masseplassering::midt:
      d.kapasiteter = {0, 0, c, 0, 0};
      break;
  }
  d.konduktans = 4 * d.areal / r;
  return d;
}

// Elements in model order. Irradiance goes to windows and to opaque elements facing
// outdoors; surfaces with the same tilt and azimuth share one series.
std::vector<Del> lag_deler(const Lost& lost, const klima::Vaerdata& vaer, std::size_t& n) {
  std::vector<klima::Plan> plan;
  std::vector<std::size_t> plan_for_flate(lost.flater.size(), 0);
  std::map<std::pair<double, double>, std::size_t> plan_nr;
  for (std::size_t i = 0; i < lost.flater.size(); ++i) {
    const LostFlate& flate = lost.flater[i];
    if (!flate.er_vindu && flate.mot != Mot::ute) continue;
    const auto [it, ny] = plan_nr.try_emplace({flate.helning, flate.orientering}, plan.size());
    if (ny) plan.push_back({flate.helning, flate.orientering});
    plan_for_flate[i] = it->second;
  }
  std::vector<std::shared_ptr<const std::vector<double>>> serier;
  for (auto& serie : klima::innstraaling_aar(vaer, plan, lost.albedo))
    serier.push_back(std::make_shared<const std::vector<double>>(std::move(serie)));
  const auto morke = std::make_shared<const std::vector<double>>(timer_per_aar, 0.0);

  std::vector<Del> deler;
  deler.reserve(lost.flater.size());
  n = 2;
  for (std::size_t i = 0; i < lost.flater.size(); ++i) {
    const LostFlate& flate = lost.flater[i];
    Del d = lag_del(flate, n);
    n += d.antall_noder;
    d.innstraaling = flate.er_vindu || flate.mot == Mot::ute ? serier[plan_for_flate[i]] : morke;
    deler.push_back(std::move(d));
  }
  return deler;
}

double infiltrasjon(const Lost& lost) {
  const Infiltrasjonsgrunnlag g = infiltrasjonsgrunnlag(lost);
  return lost.oppvarmet_volum * g.e * lost.n50 / g.d * luft_varmekapasitet;
}

Aarsgrunnlag aarsgrunnlag(const Lost& lost, const klima::Vaerdata& vaer) {
  Aarsgrunnlag g;
  g.deler = lag_deler(lost, vaer, g.n);
  for (const Del& d : g.deler) g.sum_areal += d.areal;
  g.c_z = lost.innvendig_varmekapasitet * lost.oppvarmet_bra;
  g.h_inf = infiltrasjon(lost);
  g.phi_10 = 10 * lost.oppvarmet_bra;
  const double aar = vaer.aarsmiddeltemperatur();
  const auto maaned = vaer.maanedsmiddeltemperatur();
  for (std::size_t m = 0; m < 12; ++m) g.t_grunn[m] = aar + 0.5 * (maaned[m] - aar);
  return g;
}

// The dense system, assembled and solved literally for every solve.
struct Referanseloser {
  struct Svar {
    std::vector<double> noder;
    double operativ() const { return (noder[0] + noder[1]) / 2; }
  };
  std::span<const double> forrige;

  void ny_time(const Kontekst&, std::span<const double> noder) { forrige = noder; }
  Svar los(const Kontekst& k, double phi) const { return {k.los(forrige, phi)}; }
  void avslutt(const Svar& s0, const Svar& s10, double phi, double phi_10,
               std::span<double> noder) const {
    for (std::size_t j = 0; j < noder.size(); ++j)
      noder[j] = s0.noder[j] + (s10.noder[j] - s0.noder[j]) * phi / phi_10;
  }
};

// The chains eliminated onto the air and radiant nodes.
struct Kjedeloser {
  using Svar = Luftpar;
  Eliminering grunnlag;
  double forrige_luft = 0;

  void ny_time(const Kontekst& k, std::span<const double> noder) {
    motor::ny_time(grunnlag, k, noder);
    forrige_luft = noder[0];
  }
  Svar los(const Kontekst& k, double phi) const {
    return motor::los(grunnlag, k, forrige_luft, phi);
  }
  void avslutt(const Svar& s0, const Svar& s10, double phi, double phi_10,
               std::span<double> noder) const {
    Luftpar slutt;
    slutt.luft = s0.luft + (s10.luft - s0.luft) * phi / phi_10;
    slutt.straaling = s0.straaling + (s10.straaling - s0.straaling) * phi / phi_10;
    fyll_noder(grunnlag, slutt, noder);
  }
};

void tildel(Timeserie& ut, std::size_t soner) {
  for (auto* serie : {&ut.t_ute, &ut.t_inne, &ut.t_operativ, &ut.romoppvarming,
                      &ut.ventilasjonsvarme, &ut.romkjoling, &ut.ventilasjonskjoling,
                      &ut.varmtvann, &ut.vifter, &ut.pumper, &ut.belysning, &ut.utstyr,
                      &ut.soltilskudd, &ut.internlast, &ut.sol_horisontal, &ut.lufting})
    serie->assign(timer_per_aar, 0.0);
  ut.soner.assign(soner, std::vector<double>(timer_per_aar, 0.0));
}

double hent(const std::vector<double>& liste, std::size_t i) {
  return i < liste.size() ? liste[i] : 0.0;
}

template <class Loser>
Timeserie kjor(const Lost& lost, const klima::Vaerdata& vaer, const Tilleggsvarme& tillegg,
               const Aarsgrunnlag& g, Loser& loser) {
  Timeserie ut;
  tildel(ut, lost.soner.size());

  const data::Driftstider& drift = lost.driftstider;
  const double areal = lost.oppvarmet_bra;
  const bool naturlig = lost.ventilasjonstype == modell::VentilasjonType::naturlig;

  Kontekst k;
  k.deler = g.deler;
  k.n = g.n;
  k.sum_areal = g.sum_areal;
  k.c_z = g.c_z;
  k.h_inf = g.h_inf;
  k.sonetemperaturer.assign(lost.soner.size(), 0.0);

  std::vector<double> noder(g.n, lost.settpunkt_oppvarming);
  double t_forrige = lost.settpunkt_oppvarming;
  double phi_h_forrige = 0;

  for (int gjennomlop = 0; gjennomlop < 3; ++gjennomlop) {
    const bool registrer = gjennomlop == 2;
    const std::size_t timer = registrer ? timer_per_aar : oppvarmingstimer;
    for (std::size_t h = 0; h < timer; ++h) {
      const std::size_t t = h % 24;
      const bool driftsdoegn = driftsdag(h, drift);

      // Weather.
      const double t_ute = vaer.temperatur[h];
      const double himmel = vaer.himmelstraaling[h];
      const double t_himmel =
          himmel > 1 ? std::pow(himmel / stefan_boltzmann, 0.25) - 273.15 : t_ute - 11;

      // Schedules.
      const double a = driftsdoegn ? areal : 0;
      const double p_bel = lost.belysning[t] * a;
      const double p_utstyr = lost.utstyr[t] * a;
      const double p_varmtvann = lost.varmtvann[t] * a;
      const double p_pumper = lost.pumper[t] * a;
      const double t_oppvarming = driftsdoegn && i_tidsrom(t, drift.oppvarming)
                                      ? lost.settpunkt_oppvarming
                                      : lost.settpunkt_natt;
      const double t_kjoling = lost.settpunkt_kjoling;

      // Ventilation.
      const bool ventilasjonstid = driftsdoegn && i_tidsrom(t, drift.ventilasjon);
      const double q = ventilasjonstid ? lost.luftmengde : lost.luftmengde_natt;
      const double h_ve = q * areal * luft_varmekapasitet;
      const double p_vifter = naturlig ? 0 : q * areal / 3600 * lost.sfp * 1000;

      // Solar gains through the windows.
      double phi_sol = 0;
      for (const Del& d : g.deler) {
        if (!d.er_vindu || !(d.g_verdi > 0)) continue;
        const double i = (*d.innstraaling)[h] * d.horisontfaktor;
        const bool skjermet = d.skjermingsfaktor < 1 && i > 300 &&
                              (t_ute > 10 || d.automatisk_skjerming);
        const double f = skjermet ? d.skjermingsfaktor : 1;
        phi_sol += d.areal * d.g_verdi * f * i;
      }

      // Supply air.
      const Tilluft luft = tilluft(lost, t_ute, t_forrige, h_ve, ventilasjonstid);
      const double t_tilluft = luft.temperatur;

      // Unheated zones.
      const double t_grunn = g.t_grunn[static_cast<std::size_t>(klima::maaned_for_time(h))];
      for (std::size_t i = 0; i < lost.soner.size(); ++i) {
        const modell::LostSone& sone = lost.soner[i];
        const double s = sone.h_iu + sone.h_ue + sone.h_ug;
        k.sonetemperaturer[i] =
            s > 1e-9 ? (sone.h_iu * t_forrige + sone.h_ue * t_ute + sone.h_ug * t_grunn +
                        hent(tillegg.fast, i) + hent(tillegg.fordeling, i) * phi_h_forrige) /
                           s
                     : t_ute;
      }

      const double phi_int =
          (lost.utstyr_varme[t] + lost.personer[t]) * a + p_bel + tillegg.oppvarmet + p_vifter;

      k.h_ve = h_ve;
      k.t_tilluft = t_tilluft;
      k.t_ute = t_ute;
      k.t_himmel = t_himmel;
      k.t_grunn = t_grunn;
      k.t_forrige = t_forrige;
      k.phi_int = phi_int;
      k.phi_sol = phi_sol;
      k.time = h;

      // Free-floating solution.
      loser.ny_time(k, noder);
      auto fri = loser.los(k, 0);

      // Window airing against overheating.
      double h_lufting = 0;
      if (lost.lufting && fri.operativ() > lost.settpunkt_lufting) {
        const double h_maks = lost.maks_luftmengde * areal * luft_varmekapasitet;
        auto sett = [&](double h_a) {
          const double sum = h_a + h_ve;
          k.h_ve = sum;
          k.t_tilluft = sum > 1e-9 ? (h_a * t_ute + h_ve * t_tilluft) / sum : t_tilluft;
        };
        sett(h_maks);
        auto losning = loser.los(k, 0);
        h_lufting = h_maks;
        if (losning.operativ() < lost.settpunkt_lufting) {
          double lav = 0, hoy = h_maks;
          for (int steg = 0; steg < 12; ++steg) {
            h_lufting = (lav + hoy) / 2;
            sett(h_lufting);
            losning = loser.los(k, 0);
            if (losning.operativ() > lost.settpunkt_lufting)
              lav = h_lufting;
            else
              hoy = h_lufting;
          }
        }
        fri = std::move(losning);
      }

      // Sensitivity to a test power, and the power that holds the set-point.
      const auto test = loser.los(k, g.phi_10);
      const double t_fri = fri.operativ();
      const double s = (test.operativ() - t_fri) / g.phi_10;
      double phi = 0;
      if (t_oppvarming - 1e-9 > t_fri && s > 1e-12) {
        phi = (t_oppvarming - t_fri) / s;
        if (lost.maks_varmeeffekt) phi = std::min(phi, *lost.maks_varmeeffekt);
      } else if (s > 1e-12 && t_fri > t_kjoling + 1e-9 && lost.kjoling) {
        phi = (t_kjoling - t_fri) / s;
        if (lost.maks_kjoleeffekt) phi = std::max(phi, -*lost.maks_kjoleeffekt);
      }

      loser.avslutt(fri, test, phi, g.phi_10, noder);
      t_forrige = noder[0];
      phi_h_forrige = std::max(phi, 0.0);

      if (!registrer) continue;
      ut.t_ute[h] = t_ute;
      ut.t_inne[h] = noder[0];
      ut.t_operativ[h] = (noder[0] + noder[1]) / 2;
      ut.romoppvarming[h] = std::max(phi, 0.0);
      ut.romkjoling[h] = std::max(-phi, 0.0);
      ut.ventilasjonsvarme[h] = luft.varme;
      ut.ventilasjonskjoling[h] = luft.kjoling;
      ut.varmtvann[h] = p_varmtvann;
      ut.pumper[h] = p_pumper;
      ut.belysning[h] = p_bel;
      ut.utstyr[h] = p_utstyr;
      ut.vifter[h] = p_vifter;
      ut.soltilskudd[h] = phi_sol;
      ut.internlast[h] = phi_int;
      ut.sol_horisontal[h] = vaer.globalstraaling[h];
      ut.lufting[h] = 3 * h_lufting;
      for (std::size_t i = 0; i < ut.soner.size(); ++i) ut.soner[i][h] = k.sonetemperaturer[i];
    }
  }
  return ut;
}

void sjekk_vaerdata(const klima::Vaerdata& vaer) {
  for (const auto* serie : {&vaer.temperatur, &vaer.globalstraaling, &vaer.direktestraaling,
                            &vaer.diffusstraaling, &vaer.himmelstraaling})
    if (serie->size() < timer_per_aar)
      throw felles::Feil("værdataene har " + std::to_string(serie->size()) +
                         " timer, forventet 8760");
}

// Ventilation and airing conductances that keep the network's matrix diagonally dominant.
bool ventilasjon_kan_elimineres(const Lost& lost) {
  auto ok = [](double v) { return v >= 0 && std::isfinite(v); };
  return ok(lost.oppvarmet_bra) && ok(lost.luftmengde) && ok(lost.luftmengde_natt) &&
         (!lost.lufting || ok(lost.maks_luftmengde));
}

// Whether the year's network can go through the element chains (see `kan_loses_raskt`).
bool rask_mulig(const Lost& lost, const Aarsgrunnlag& g) {
  return ventilasjon_kan_elimineres(lost) && kan_elimineres(g.deler, g.c_z, g.h_inf);
}

}  // namespace

bool kan_loses_raskt(const Lost& lost) {
  Aarsgrunnlag g;
  for (const LostFlate& flate : lost.flater) {
    g.deler.push_back(lag_del(flate, g.n));
    g.n += g.deler.back().antall_noder;
  }
  g.c_z = lost.innvendig_varmekapasitet * lost.oppvarmet_bra;
  g.h_inf = infiltrasjon(lost);
  return rask_mulig(lost, g);
}

Timeserie simuler(const Lost& lost, const klima::Vaerdata& vaer, Tilleggsvarme tillegg,
                  Losemetode metode) {
  sjekk_vaerdata(vaer);
  const Aarsgrunnlag g = aarsgrunnlag(lost, vaer);
  if (metode == Losemetode::rask && rask_mulig(lost, g)) {
    Kjedeloser loser{elimineringsgrunnlag(g.deler, g.n)};
    return kjor(lost, vaer, tillegg, g, loser);
  }
  // Degenerate networks (no element, vanishing areas or conductances) go through the dense
  // solver, which reports a singular system exactly where it meets one.
  Referanseloser loser;
  return kjor(lost, vaer, tillegg, g, loser);
}

}  // namespace lumo::motor
