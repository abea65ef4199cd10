// Decoding bygning.toml into the description records.
#include <fmt/format.h>

#include <limits>

#include "felles/feil.hpp"
#include "felles/fil.hpp"
#include "felles/omraader.hpp"
#include "felles/toml_les.hpp"
#include "modell/bygning.hpp"
#include "modell/toml_bygning.hpp"

namespace lumo::modell {

namespace {

using felles::tomlx::Tabell;
namespace tx = felles::tomlx;
using tx::Omraade;
using namespace felles::omraade;

// Physical ranges of the description's numbers. They are wide enough for every real
// building, and narrow enough that no value inside can make the calculation meaningless
// (a negative loss, a division by zero) or push the hourly network off its fast solver:
// every area is at least 1 dm², every U-value at least 0.01 W/(m²K).
constexpr Omraade bra{1, 1e7, "m²"};
constexpr Omraade volum{1, 1e8, "m³"};
constexpr Omraade sonevolum{0, 1e8, "m³"};
constexpr Omraade breddegrad{-90, 90, "°"};
constexpr Omraade lengdegrad{-180, 180, "°"};
constexpr Omraade flateareal{0.01, 1e6, "m²"};
constexpr Omraade antall{1, 1e5};
constexpr Omraade orientering{-360, 360, "°"};
constexpr Omraade helning{0, 180, "°"};
constexpr Omraade horisont{0, 90, "°"};
constexpr Omraade lengde{0, 1e5, "m"};
constexpr Omraade dybde{0, 100, "m"};
constexpr Omraade tykkelse{0, 10, "m", true};
constexpr Omraade ledningsevne{0.1, 10, "W/(m·K)"};
constexpr Omraade psi{-1, 5, "W/(m·K)"};
constexpr Omraade kuldebrolengde{0, 1e5, "m", true};
constexpr Omraade normalisert_kuldebro{0, 1, "W/(m²K)"};
constexpr Omraade luftveksling{0, 100, "h⁻¹"};
constexpr Omraade tilluft{5, 40, "°C"};
constexpr Omraade tappevannsbehov{0, 1000, "kWh/(m²·år)"};
constexpr Omraade effekt{0, 1e9, "W"};
constexpr Omraade varmekapasitet{0, 1e6, "J/(m²K)"};

template <class E>
E krev_enum(const Tabell& t, std::string_view nokkel) {
  return static_cast<E>(tx::krev_valg(t, nokkel, Stavemaater<E>::verdier));
}

template <class E>
std::optional<E> enum_valg(const Tabell& t, std::string_view nokkel) {
  auto i = tx::valg(t, nokkel, Stavemaater<E>::verdier);
  if (!i) return std::nullopt;
  return static_cast<E>(*i);
}

template <class E>
E enum_eller(const Tabell& t, std::string_view nokkel, E standard) {
  return enum_valg<E>(t, nokkel).value_or(standard);
}

bool sannhet_eller(const Tabell& t, std::string_view nokkel, bool standard) {
  return tx::sannhet(t, nokkel).value_or(standard);
}

// A sub-table that may be left out; absent gives an empty table to decode defaults from.
template <class F>
auto valgfri_tabell(const Tabell& t, std::string_view nokkel, F&& dekod) {
  static const toml::table tom;
  if (auto u = tx::under(t, nokkel)) return dekod(*u);
  return dekod(Tabell{&tom, tx::full_nokkel(t, nokkel)});
}

template <class F>
auto liste(const Tabell& t, std::string_view nokkel, F&& dekod) {
  std::vector<decltype(dekod(t))> ut;
  for (const auto& e : tx::tabell_liste(t, nokkel)) ut.push_back(dekod(e));
  return ut;
}

BygningInfo dekod_info(const Tabell& t) {
  BygningInfo b;
  b.navn = tx::krev_tekst(t, "navn");
  b.kategori = krev_enum<Kategori>(t, "kategori");
  b.byggeaar = static_cast<int32_t>(tx::krev_heltall(t, "byggeaar", 1000, 2200));
  b.oppvarmet_bra = tx::krev_tall(t, "oppvarmet_bra", bra);
  b.oppvarmet_volum = tx::tall(t, "oppvarmet_volum", volum);
  b.antall_boenheter = static_cast<uint32_t>(
      tx::heltall(t, "antall_boenheter", 0, 100000).value_or(1));
  b.bygningens_oppvarmede_bra = tx::tall(t, "bygningens_oppvarmede_bra", bra);
  b.adresse = tx::tekst(t, "adresse");
  b.gnr_bnr = tx::tekst(t, "gnr_bnr");
  b.beskrivelse = tx::tekst(t, "beskrivelse");
  b.energiraadgiver = tx::tekst(t, "energiraadgiver");
  b.oppdragsgiver = tx::tekst(t, "oppdragsgiver");
  return b;
}

Klima dekod_klima(const Tabell& t) {
  Klima k;
  constexpr std::array<Omraade, 2> posisjon = {breddegrad, lengdegrad};
  if (auto p = tx::tall_liste(t, "posisjon", posisjon))
    k.posisjon = std::array<double, 2>{(*p)[0], (*p)[1]};
  k.kommune = tx::tekst(t, "kommune");
  k.epw = tx::tekst(t, "epw");
  k.referanse = tx::tekst(t, "referanse");
  k.albedo = tx::tall(t, "albedo", andel);
  return k;
}

Lag dekod_lag(const Tabell& t) {
  Lag l;
  l.materiale = tx::krev_tekst(t, "materiale");
  l.tykkelse = tx::krev_tall(t, "tykkelse", tykkelse);
  return l;
}

Flate dekod_flate(const Tabell& t) {
  Flate f;
  f.navn = tx::krev_tekst(t, "navn");
  f.type = krev_enum<FlateType>(t, "type");
  f.areal = tx::krev_tall(t, "areal", flateareal);
  f.orientering = tx::tall_eller(t, "orientering", 0, orientering);
  f.helning = tx::tall(t, "helning", helning);
  f.u_verdi = tx::tall(t, "u_verdi", u_verdi);
  // An empty list of layers is kept apart from no list at all.
  if (tx::finn(t, "lag")) f.lag = liste(t, "lag", dekod_lag);
  f.masseklasse = enum_valg<Masseklasse>(t, "masseklasse");
  f.masseplassering = enum_eller(t, "masseplassering", Masseplassering::fordelt);
  f.mot = enum_eller(t, "mot", Mot::ute);
  f.b_faktor = tx::tall(t, "b_faktor", andel);
  f.absorptans = tx::tall(t, "absorptans", andel);
  f.omkrets = tx::tall(t, "omkrets", lengde);
  f.dybde = tx::tall(t, "dybde", dybde);
  f.over_terreng = tx::tall(t, "over_terreng", dybde);
  f.sone = tx::tekst(t, "sone");
  f.kommentar = tx::tekst(t, "kommentar");
  return f;
}

Solskjerming dekod_solskjerming(const Tabell& t) {
  Solskjerming s;
  s.type = krev_enum<SolskjermingType>(t, "type");
  s.faktor = tx::tall(t, "faktor", andel);
  return s;
}

Vindu dekod_vindu(const Tabell& t) {
  Vindu v;
  v.navn = tx::krev_tekst(t, "navn");
  v.areal = tx::krev_tall(t, "areal", flateareal);
  v.antall = tx::tall_eller(t, "antall", 1, antall);
  v.orientering = tx::tall_eller(t, "orientering", 0, orientering);
  v.helning = tx::tall_eller(t, "helning", 90, helning);
  v.u_verdi = tx::tall(t, "u_verdi", u_verdi);
  v.g_verdi = tx::tall(t, "g_verdi", andel);
  v.karmandel = tx::tall(t, "karmandel", andel);
  if (auto s = tx::under(t, "solskjerming")) v.solskjerming = dekod_solskjerming(*s);
  v.horisont = tx::tall(t, "horisont", horisont);
  v.dor = sannhet_eller(t, "dor", false);
  v.kommentar = tx::tekst(t, "kommentar");
  return v;
}

Sone dekod_sone(const Tabell& t) {
  Sone s;
  s.navn = tx::krev_tekst(t, "navn");
  s.volum = tx::tall(t, "volum", sonevolum);
  s.luftveksling = tx::tall(t, "luftveksling", luftveksling);
  s.flate = liste(t, "flate", dekod_flate);
  s.andel_distribusjonstap = tx::tall(t, "andel_distribusjonstap", andel);
  s.andel_tappevannstap = tx::tall(t, "andel_tappevannstap", andel);
  s.fast_effekt = tx::tall_eller(t, "fast_effekt", 0, effekt);
  s.kommentar = tx::tekst(t, "kommentar");
  return s;
}

Grunn dekod_grunn(const Tabell& t) { return Grunn{tx::tall(t, "ledningsevne", ledningsevne)}; }

Kuldebro dekod_kuldebro(const Tabell& t) {
  Kuldebro k;
  k.navn = tx::krev_tekst(t, "navn");
  k.psi = tx::krev_tall(t, "psi", psi);
  k.lengde = tx::krev_tall(t, "lengde", kuldebrolengde);
  return k;
}

Kuldebroer dekod_kuldebroer(const Tabell& t) {
  Kuldebroer k;
  k.normalisert = tx::tall(t, "normalisert", normalisert_kuldebro);
  k.liste = liste(t, "liste", dekod_kuldebro);
  return k;
}

Infiltrasjon dekod_infiltrasjon(const Tabell& t) {
  Infiltrasjon i;
  i.n50 = tx::tall(t, "n50", n50);
  i.skjerming = enum_eller(t, "skjerming", Skjerming::moderat);
  i.maalt_dato = tx::tekst(t, "maalt_dato");
  return i;
}

Ventilasjon dekod_ventilasjon(const Tabell& t) {
  Ventilasjon v;
  v.type = enum_eller(t, "type", VentilasjonType::naturlig);
  v.luftmengde = tx::tall(t, "luftmengde", luftmengde);
  v.luftmengde_natt = tx::tall(t, "luftmengde_natt", luftmengde);
  v.gjenvinning = tx::tall(t, "gjenvinning", andel);
  v.sfp = tx::tall(t, "sfp", sfp);
  v.varmebatteri = tx::sannhet(t, "varmebatteri");
  v.kjolebatteri = tx::sannhet(t, "kjolebatteri");
  v.tilluft_kjoling = tx::tall(t, "tilluft_kjoling", tilluft);
  return v;
}

Tappevann dekod_tappevann(const Tabell& t) {
  Tappevann v;
  v.system = enum_eller(t, "system", TappevannSystem::aapent);
  v.energibehov = tx::tall(t, "energibehov", tappevannsbehov);
  v.tap_andel = tx::tall(t, "tap_andel", andel);
  v.tap_i_oppvarmet_sone = tx::tall(t, "tap_i_oppvarmet_sone", andel);
  return v;
}

Varmekilde dekod_varmekilde(const Tabell& t) {
  Varmekilde k;
  k.type = krev_enum<VarmekildeType>(t, "type");
  k.andel_rom = tx::tall_eller(t, "andel_rom", 0, andel);
  k.andel_ventilasjon = tx::tall(t, "andel_ventilasjon", andel);
  k.andel_tappevann = tx::tall_eller(t, "andel_tappevann", 0, andel);
  k.spf = tx::tall(t, "spf", spf);
  k.turtemperatur = tx::tall(t, "turtemperatur", turtemperatur);
  k.lukket = sannhet_eller(t, "lukket", true);
  k.kommentar = tx::tekst(t, "kommentar");
  return k;
}

Oppvarming dekod_oppvarming(const Tabell& t) {
  Oppvarming o;
  o.kilde = liste(t, "kilde", dekod_varmekilde);
  o.maks_effekt = tx::tall(t, "maks_effekt", effekt);
  return o;
}

Distribusjon dekod_distribusjon(const Tabell& t) {
  Distribusjon d;
  d.type = enum_eller(t, "type", DistribusjonType::punkt);
  d.tap_andel = tx::tall(t, "tap_andel", andel);
  d.roer_uoppvarmet = tx::tall(t, "roer_uoppvarmet", andel);
  d.pumpe_effekt = tx::tall(t, "pumpe_effekt", effekt_per_m2);
  d.turtemperatur = tx::tall(t, "turtemperatur", turtemperatur);
  return d;
}

Solcelle dekod_solcelle(const Tabell& t) {
  Solcelle s;
  s.areal = tx::krev_tall(t, "areal", flateareal);
  s.virkningsgrad = tx::tall_eller(t, "virkningsgrad", 0.2, andel);
  s.orientering = tx::tall_eller(t, "orientering", 180, orientering);
  s.helning = tx::tall_eller(t, "helning", 30, helning);
  s.ytelsesfaktor = tx::tall_eller(t, "ytelsesfaktor", 0.8, andel);
  return s;
}

Kjoling dekod_kjoling(const Tabell& t) {
  Kjoling k;
  k.ingen = sannhet_eller(t, "ingen", true);
  k.settpunkt = tx::tall(t, "settpunkt", settpunkt);
  k.spf = tx::tall(t, "spf", spf);
  k.maks_effekt = tx::tall(t, "maks_effekt", effekt);
  return k;
}

Lufting dekod_lufting(const Tabell& t) {
  Lufting l;
  l.ingen = sannhet_eller(t, "ingen", false);
  l.settpunkt = tx::tall(t, "settpunkt", settpunkt);
  l.maks_luftmengde = tx::tall(t, "maks_luftmengde", luftmengde);
  return l;
}

Drift dekod_drift(const Tabell& t) {
  Drift d;
  d.settpunkt_oppvarming = tx::tall(t, "settpunkt_oppvarming", settpunkt);
  d.nattsenking = tx::tall(t, "nattsenking", settpunkt);
  d.belysning_effekt = tx::tall(t, "belysning_effekt", effekt_per_m2);
  d.utstyr_effekt = tx::tall(t, "utstyr_effekt", effekt_per_m2);
  d.personer_varmetilskudd = tx::tall(t, "personer_varmetilskudd", effekt_per_m2);
  d.innvendig_varmekapasitet = tx::tall(t, "innvendig_varmekapasitet", varmekapasitet);
  return d;
}

Scenario dekod_scenario(const Tabell& t) {
  Scenario s;
  s.navn = tx::krev_tekst(t, "navn");
  s.beskrivelse = tx::tekst(t, "beskrivelse");
  s.endringer = *tx::krev_under(t, "endringer").t;
  return s;
}

constexpr std::array<std::string_view, 4> rapport_nokler = {"logo", "farge", "avsender",
                                                            "skrift_overskrift"};

Rapport dekod_rapport(const Tabell& t) {
  tx::avvis_ukjente(t, rapport_nokler);
  Rapport r;
  r.logo = tx::tekst(t, "logo");
  r.farge = tx::tekst(t, "farge");
  r.avsender = tx::tekst(t, "avsender");
  r.skrift_overskrift = tx::tekst(t, "skrift_overskrift");
  return r;
}

constexpr std::array<std::string_view, 18> rot_nokler = {
    "bygning",     "klima",        "flate",        "sone",     "grunn",   "vindu",
    "kuldebroer",  "infiltrasjon", "ventilasjon",  "tappevann", "oppvarming",
    "distribusjon", "solcelle",    "kjoling",      "lufting",  "drift",   "scenario",
    "rapport"};

}  // namespace

Bygning bygning_fra_tre(const toml::table& tre) {
  const Tabell rot = tx::rot(tre);
  tx::avvis_ukjente(rot, rot_nokler);
  Bygning b;
  b.bygning = dekod_info(tx::krev_under(rot, "bygning"));
  b.klima = valgfri_tabell(rot, "klima", dekod_klima);
  b.flate = liste(rot, "flate", dekod_flate);
  b.sone = liste(rot, "sone", dekod_sone);
  b.grunn = valgfri_tabell(rot, "grunn", dekod_grunn);
  b.vindu = liste(rot, "vindu", dekod_vindu);
  b.kuldebroer = valgfri_tabell(rot, "kuldebroer", dekod_kuldebroer);
  b.infiltrasjon = valgfri_tabell(rot, "infiltrasjon", dekod_infiltrasjon);
  b.ventilasjon = valgfri_tabell(rot, "ventilasjon", dekod_ventilasjon);
  b.tappevann = valgfri_tabell(rot, "tappevann", dekod_tappevann);
  b.oppvarming = valgfri_tabell(rot, "oppvarming", dekod_oppvarming);
  b.distribusjon = valgfri_tabell(rot, "distribusjon", dekod_distribusjon);
  if (auto s = tx::under(rot, "solcelle")) b.solcelle = dekod_solcelle(*s);
  b.kjoling = valgfri_tabell(rot, "kjoling", dekod_kjoling);
  b.lufting = valgfri_tabell(rot, "lufting", dekod_lufting);
  b.drift = valgfri_tabell(rot, "drift", dekod_drift);
  b.scenario = liste(rot, "scenario", dekod_scenario);
  b.rapport = valgfri_tabell(rot, "rapport", dekod_rapport);
  return b;
}

Bygning bygning_fra_tekst(std::string_view tekst) {
  const toml::table tre = tx::parse(tekst);
  return bygning_fra_tre(tre);
}

Bygning les_bygning(const std::filesystem::path& sti) {
  const std::string tekst =
      felles::med_kontekst(fmt::format("leser {}", sti.string()), [&] { return felles::les_fil(sti); });
  return felles::med_kontekst(fmt::format("tolker {}", sti.string()),
                              [&] { return bygning_fra_tekst(tekst); });
}

}  // namespace lumo::modell
