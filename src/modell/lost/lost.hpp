// The resolved building model: every value the calculation needs, with the
// assumptions made to fill what the description left out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/datakilde.hpp"
#include "modell/bygning.hpp"

namespace lumo::modell::lost {

// One assumption: which key it fills, the value used (with unit) and where it comes from.
struct Forutsetning {
  std::string felt;   // description key, e.g. "ventilasjon.luftmengde", "vindu.<navn>.g_verdi"
  std::string verdi;  // value as shown, with unit
  std::string kilde;  // source of the value
};

// A day profile: one value per clock hour, hour 0 first.
using Dagsprofil = std::array<double, 24>;

// One resolved surface, window or door.
struct LostFlate {
  std::optional<std::size_t> sone;  // index into Lost::soner of the unheated zone it borders
  std::string navn;                 // split basement walls carry " (over terreng)"/" (under terreng)"
  double areal = 0;                 // m² (windows: areal × antall)
  double u_verdi = 0;               // W/(m²K) used by the simulation; ground contact: ISO 13370 equivalent
  double u_konstruksjon = 0;        // W/(m²K) of the construction itself (heat-loss budget)
  double helning = 0;               // degrees: 0 facing up, 90 vertical, 180 facing down
  double orientering = 0;           // degrees azimuth, clockwise from north
  double varmekapasitet = 0;        // J/(m²K), areal heat capacity (0 for windows)
  double b_faktor = 1;              // temperature reduction factor (1 unless facing an unheated space)
  double absorptans = 0;            // solar absorptance of the outer surface (0 for windows)
  double g_eff = 0;                 // effective solar transmittance (0 for opaque surfaces)
  double skjermingsfaktor = 1;      // shading reduction factor (1 without shading)
  double horisont = 0;              // degrees, horizon angle
  bool er_vindu = false;            // window or door
  bool automatisk_skjerming = false;  // shading type "automatisk"
  FlateType type = FlateType::vegg;   // "vegg" for windows
  Mot mot = Mot::ute;                 // "ute" for windows
  Masseplassering masseplassering = Masseplassering::fordelt;  // "fordelt" for windows
};

// One resolved unheated zone.
struct LostSone {
  std::string navn;
  double h_iu = 0;  // W/K towards the heated part
  double h_ue = 0;  // W/K towards outdoor air (air change included)
  double h_ug = 0;  // W/K towards the ground
  double andel_distribusjonstap = 1;  // share of the distribution losses released here
  double andel_tappevannstap = 0;     // share of the hot-water losses released here
  double fast_effekt = 0;             // W, constant heat gain
};

struct Lost {
  std::string navn;
  data::Kategori kategori = data::Kategori::Smaahus;
  int32_t byggeaar = 0;
  uint32_t antall_boenheter = 1;    // at least 1
  double oppvarmet_bra = 0;         // m²
  double oppvarmet_volum = 0;       // m³
  double korreksjonsareal = 0;      // m², heated BRA for the grade's area correction
  std::vector<LostFlate> flater;    // heated part's surfaces (description order), then its windows
  std::vector<LostSone> soner;      // unheated zones, description order
  std::vector<Forutsetning> forutsetninger;  // in the order made
  double kuldebroer = 0;            // W/K
  double n50 = 0;                   // h⁻¹ at 50 Pa
  Skjerming skjerming = Skjerming::moderat;
  VentilasjonType ventilasjonstype = VentilasjonType::naturlig;
  double luftmengde = 0;            // m³/(h·m²) in the ventilation's operating hours
  double luftmengde_natt = 0;       // m³/(h·m²) outside them
  double gjenvinning = 0;           // heat-recovery temperature efficiency (0 unless balanced)
  double sfp = 0;                   // kW/(m³/s)
  double tilluft = 0;               // °C supply temperature with a heating coil
  bool varmebatteri = false;
  bool kjolebatteri = false;
  double tilluft_kjoling = 0;       // °C supply temperature when cooling (only with kjolebatteri)
  double settpunkt_oppvarming = 0;  // °C in operating hours
  double settpunkt_natt = 0;        // °C outside operating hours
  bool kjoling = false;             // a cooling plant exists
  double settpunkt_kjoling = 0;     // °C (filled also without a plant: the normative value)
  std::optional<double> maks_kjoleeffekt;  // W
  bool lufting = false;             // window airing active
  double settpunkt_lufting = 0;     // °C, airing starts above this indoor temperature
  double maks_luftmengde = 0;       // m³/(h·m²), largest airing flow
  std::optional<double> maks_varmeeffekt;  // W
  double innvendig_varmekapasitet = 10000;  // J/(m²K) per m² heated BRA
  double albedo = 0.2;
  // Day profiles, W/m² heated BRA.
  Dagsprofil belysning{}, utstyr{}, utstyr_varme{}, personer{}, varmtvann{}, pumper{};
  data::Driftstider driftstider;    // the category's operating times, unchanged

  // Resolves a description with the reference data; throws felles::Feil with the
  // user-facing message and no partial result.
  static Lost fra(const Bygning& bygning, const data::Datakilde& datakilde);
};

// The weeks taken out of operation, in the order they are taken out.
inline constexpr std::array<uint8_t, 16> ferieuker = {28, 29, 30, 31, 27, 32, 52, 8,
                                                      14, 40, 26, 33, 1,  25, 34, 9};

// Whether day `dag` (0 = the year's first day, a weekday) is an operating day. Days past
// week 52 count as week 52.
bool er_driftsdag(uint32_t dag, uint8_t dager_per_uke, uint8_t uker_per_aar);

// Operating days of a 365-day year.
uint32_t driftsdager(uint8_t dager_per_uke, uint8_t uker_per_aar);

// Hours per day of an operating window (across midnight when slutt < start).
double timer_per_dogn(const data::Tidsrom& tid);

// Whether clock hour `t` lies in the window start ≤ t < slutt (across midnight when
// slutt < start). The day profiles and the hourly simulation share this rule.
inline bool i_tidsrom(std::size_t t, const data::Tidsrom& rom) {
  if (rom.slutt < rom.start) return t >= rom.start || t < rom.slutt;
  return rom.start <= t && t < rom.slutt;
}

// A day profile: the normative 24-value profile unchanged when there is one, otherwise
// `nivaa` in the hours start ≤ t < slutt (across midnight when slutt < start) and 0 elsewhere.
Dagsprofil profil(uint8_t start, uint8_t slutt, const std::optional<std::vector<double>>& normativ,
                  double nivaa);

}  // namespace lumo::modell::lost

namespace lumo::modell {
using lost::Dagsprofil;
using lost::Forutsetning;
using lost::Lost;
using lost::LostFlate;
using lost::LostSone;
using lost::er_driftsdag;
using lost::driftsdager;
using lost::ferieuker;
using lost::profil;
}  // namespace lumo::modell

// Surface and ground resolution belongs to the same API.
#include "modell/lost/flate.hpp"
