// The ny command: a complete, plausible starting description from a few answers.
#include "main/ny.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <ostream>

#include "felles/feil.hpp"
#include "felles/fil.hpp"
#include "felles/tall.hpp"
#include "klima/tmy.hpp"
#include "main/program.hpp"
#include "modell/nokler_ut.hpp"
#include "modell/toml_bygning.hpp"

namespace lumo::main {

namespace {

using namespace modell;

constexpr std::string_view sjekk = "kontroller";

// Rounded to one decimal, as a surveyor would write it.
double en_desimal(double v) { return std::round(v * 10) / 10; }

bool er_bolig(Kategori k) { return k == Kategori::Smaahus || k == Kategori::Boligblokk; }

// The compass direction of an azimuth, to one of eight.
std::string_view retning(double asimut) {
  static constexpr std::array<std::string_view, 8> navn = {"nord", "nordøst", "øst",  "sørøst",
                                                           "sør",  "sørvest", "vest", "nordvest"};
  const double a = std::fmod(std::fmod(asimut, 360) + 360, 360);
  return navn[static_cast<std::size_t>(std::lround(a / 45)) % 8];
}

double normaliser_asimut(double a) { return std::fmod(std::fmod(a, 360) + 360, 360); }

// The TOML text, written line by line beside the record it describes: each setter writes
// the key and returns the value, so the text and the record cannot differ.
struct Tekst {
  std::string ut;

  void tabell(std::string_view overskrift, std::string_view kommentar = "") {
    ut += fmt::format("\n{}", overskrift);
    if (!kommentar.empty()) ut += fmt::format("  # {}", kommentar);
    ut += "\n";
  }
  void kommentar(std::string_view tekst) { ut += fmt::format("# {}\n", tekst); }
  void linje(std::string_view nokkel, const std::string& verdi, std::string_view kommentar) {
    ut += fmt::format("{} = {}", nokkel, verdi);
    if (!kommentar.empty()) ut += fmt::format("  # {}", kommentar);
    ut += "\n";
  }
  std::string tekst(std::string_view nokkel, std::string verdi, std::string_view kommentar = "") {
    linje(nokkel, toml_streng(verdi), kommentar);
    return verdi;
  }
  double tall(std::string_view nokkel, double verdi, std::string_view kommentar = "") {
    linje(nokkel, toml_flyttall(verdi), kommentar);
    return verdi;
  }
  bool sannhet(std::string_view nokkel, bool verdi, std::string_view kommentar = "") {
    linje(nokkel, verdi ? "true" : "false", kommentar);
    return verdi;
  }
  template <class E>
  E valg(std::string_view nokkel, E verdi, std::string_view kommentar = "") {
    linje(nokkel, toml_streng(stavemaate(verdi)), kommentar);
    return verdi;
  }
};

// The shares a heat source typically covers; the rest falls to direct electric heating.
struct Varmeandeler {
  double rom, tappevann;
  DistribusjonType fordeling;
  std::string_view hvorfor;
};

Varmeandeler typiske_andeler(VarmekildeType t) {
  using V = VarmekildeType;
  using D = DistribusjonType;
  switch (t) {
    case V::direkte_el:
      return {1, 1, D::punkt, "panelovner og varmtvannsbereder"};
    case V::el_kjel:
      return {1, 1, D::radiator, "elektrokjel for radiatorer og varmtvann"};
    case V::luft_luft_vp:
      return {0.6, 0, D::punkt, "en luft–luft-varmepumpe når ikke alle rom"};
    case V::luft_vann_vp:
      return {0.9, 0.7, D::radiator, "spisslast og varmtvann delvis med elektrokolbe"};
    case V::vaeske_vann_vp:
      return {0.95, 0.8, D::radiator, "spisslast og varmtvann delvis med elektrokolbe"};
    case V::avtrekk_vp:
      return {0.5, 0.5, D::radiator, "avtrekksluften begrenser effekten"};
    case V::vedovn:
      return {0.1, 0, D::punkt, "energimerkeforskriftens grense for vedovn"};
    case V::pellets:
      return {1, 1, D::radiator, "antatt pelletskjel for radiatorer og varmtvann"};
    case V::olje:
      return {1, 1, D::radiator, "oljekjel for radiatorer og varmtvann"};
    case V::gass:
      return {1, 1, D::radiator, "gasskjel for radiatorer og varmtvann"};
    case V::fjernvarme:
      return {1, 1, D::radiator, "fjernvarme til radiatorer og varmtvann"};
    case V::solfanger:
      return {0, 0.3, D::punkt, "solfanger for en del av varmtvannet"};
  }
  return {1, 1, D::punkt, ""};
}

// Ventilation typical of a category and period when none is given.
VentilasjonType typisk_ventilasjon(Kategori k, int aar) {
  if (er_bolig(k)) {
    if (aar < 1980) return VentilasjonType::naturlig;
    if (aar < 2010) return VentilasjonType::avtrekk;
    return VentilasjonType::balansert;
  }
  return aar < 1970 ? VentilasjonType::naturlig : VentilasjonType::balansert;
}

// Heat-recovery efficiency typical of the rules in force when the building was made.
double typisk_gjenvinning(int aar) {
  if (aar < 1998) return 0.5;
  if (aar < 2018) return 0.7;
  return 0.8;
}

// Storey height (floor to floor) and room height, m.
double etasjehoyde(Kategori k) { return er_bolig(k) ? 2.7 : 3.5; }
double romhoyde(Kategori k) { return er_bolig(k) ? 2.4 : 2.7; }

// The footprint's length to width when only the area is known.
double sideforhold(Kategori k) {
  if (k == Kategori::Smaahus) return 1.5;
  if (k == Kategori::Boligblokk) return 2.5;
  return 2.0;
}

// Window and door area as a share of the gross wall, per facade: the main facade, its
// sides, and the back.
struct Vindusandeler {
  double hoved, side, bak;
};
Vindusandeler typiske_vindusandeler(Kategori k) {
  if (er_bolig(k)) return {0.20, 0.12, 0.10};
  return {0.30, 0.25, 0.25};
}

// Refuses a municipality the climate archive lacks, when the archive is already in the
// cache; without it the name is taken as given (beregn fetches the archive and checks).
void sjekk_kommune(const std::string& kommune) {
  std::error_code ec;
  const auto arkiv = klima::arkivsti();
  const auto storrelse = std::filesystem::file_size(arkiv, ec);
  if (ec || storrelse <= klima::minste_arkivstorrelse) return;
  const std::string nokkel = data::normaliser_stedsnavn(kommune);
  for (const auto& k : klima::kommuner(arkiv))
    if (data::normaliser_stedsnavn(k) == nokkel) return;
  throw felles::Feil(fmt::format(
      "kommunen «{}» finnes ikke i klimaarkivet; «lumo klima --liste» viser kommunene", kommune));
}

const data::Periode& finn_periode(const data::Materialer& m, int aar) {
  for (const auto& p : m.periode)
    if (p.fra <= aar && aar <= p.til) return p;
  throw felles::Feil(fmt::format(
      "ingen byggeperiode i materialtabellen (materialer.toml) dekker byggeåret {}", aar));
}

}  // namespace

Startbeskrivelse lag_startbeskrivelse(const data::Datakilde& dk, const Ny& valg) {
  Startbeskrivelse ut;
  Bygning& b = ut.bygning;
  Tekst t;

  const Kategori kategori = *fra_stavemaate<Kategori>(valg.kategori);
  const data::Periode& periode = finn_periode(dk.materialer(), valg.byggeaar);
  const std::string typisk =
      fmt::format("typisk for {} (materialer.toml); {}", periode.navn, sjekk);
  const data::Normerte* normerte = nullptr;
  try {
    normerte = &dk.normerte(kategori);
  } catch (const felles::Feil& f) {
    ut.merknader.push_back(fmt::format("{}. Beregningen trenger dem.", f.what()));
  }

  // Geometry: a rectangular box of equal storeys.
  const double etasjer = valg.etasjer;
  const double fot = valg.bra / etasjer;
  double lengde = 0, bredde = 0;
  if (valg.lengde && valg.bredde) {
    lengde = *valg.lengde;
    bredde = *valg.bredde;
  } else if (valg.lengde) {
    lengde = *valg.lengde;
    bredde = fot / lengde;
  } else if (valg.bredde) {
    bredde = *valg.bredde;
    lengde = fot / bredde;
  } else {
    lengde = std::sqrt(fot * sideforhold(kategori));
    bredde = fot / lengde;
  }
  lengde = en_desimal(lengde);
  bredde = en_desimal(bredde);
  const double grunnflate = en_desimal(lengde * bredde);
  if (std::abs(lengde * bredde * etasjer - valg.bra) > 0.25 * valg.bra)
    ut.merknader.push_back(fmt::format(
        "Fotavtrykket {} m × {} m i {} etasjer gir {:.0f} m², men oppvarmet BRA er {} m². "
        "Kontroller mål og etasjetall.",
        felles::kort(lengde), felles::kort(bredde), valg.etasjer, lengde * bredde * etasjer,
        felles::kort(valg.bra)));
  const double hoyde = etasjer * etasjehoyde(kategori);
  const std::string geometri = fmt::format(
      "anslått som et rektangel {} m × {} m med {} etasje(r) à {} m og vindusandeler typiske "
      "for kategorien",
      felles::kort(lengde), felles::kort(bredde), valg.etasjer,
      felles::kort(etasjehoyde(kategori)));

  t.ut += fmt::format("{}\n", nokler::skjemalinje);
  t.kommentar(fmt::format(
      "Startbeskrivelse laget av «lumo ny» for {} fra {}, {} m² oppvarmet BRA i {} etasje(r), {}.",
      valg.kategori, valg.byggeaar, felles::kort(valg.bra), valg.etasjer, valg.kommune));
  t.kommentar("Verdiene med kommentar er anslått og må kontrolleres mot bygningen: mål arealene,");
  t.kommentar("finn U-verdier, lekkasjetall og anlegg i dokumentasjonen, og rett det som avviker.");
  t.kommentar(
      "Nøklene er forklart i docs/bygning.md; med lumo.schema.json (lumo skjema) ved siden");
  t.kommentar("av gir editoren fullføring, forklaring og kontroll. Beregn med «lumo beregn».");

  t.tabell("[bygning]");
  const std::string navn = valg.navn ? *valg.navn : std::filesystem::path(valg.ut).stem().string();
  b.bygning.navn = t.tekst("navn", navn.empty() ? "Ny bygning" : navn);
  b.bygning.kategori = t.valg("kategori", kategori);
  b.bygning.byggeaar = valg.byggeaar;
  t.linje("byggeaar", std::to_string(valg.byggeaar), "");
  b.bygning.oppvarmet_bra = t.tall("oppvarmet_bra", valg.bra);
  if (kategori == Kategori::Boligblokk) {
    // The grade's area correction goes by the area per dwelling.
    const auto boenheter = static_cast<uint32_t>(std::max(1.0, std::round(valg.bra / 70)));
    b.bygning.antall_boenheter = boenheter;
    t.linje("antall_boenheter", std::to_string(boenheter),
            fmt::format("antatt 70 m² per leilighet; {}", sjekk));
  }
  b.bygning.oppvarmet_volum =
      t.tall("oppvarmet_volum", en_desimal(valg.bra * romhoyde(kategori)),
             fmt::format("antatt {} m romhøyde; {}", felles::kort(romhoyde(kategori)), sjekk));

  t.tabell("[klima]");
  b.klima.kommune = t.tekst("kommune", valg.kommune);

  // Walls: the main facade, then clockwise. Windows cut out of each.
  const double hoved = normaliser_asimut(valg.orientering);
  const Vindusandeler andeler = typiske_vindusandeler(kategori);
  struct Fasade {
    double asimut, bredde, andel;
  };
  const std::array<Fasade, 4> fasader = {{{hoved, lengde, andeler.hoved},
                                          {normaliser_asimut(hoved + 90), bredde, andeler.side},
                                          {normaliser_asimut(hoved + 180), lengde, andeler.bak},
                                          {normaliser_asimut(hoved + 270), bredde, andeler.side}}};
  std::array<double, 4> vindusareal{};
  t.ut += "\n";
  t.kommentar(fmt::format("Klimaskjermen: {}.", geometri));
  for (std::size_t i = 0; i < fasader.size(); ++i) {
    const auto& f = fasader[i];
    const double brutto = f.bredde * hoyde;
    vindusareal[i] = en_desimal(brutto * f.andel);
    t.tabell("[[flate]]");
    Flate fl;
    fl.navn = t.tekst("navn", fmt::format("Yttervegg {}", retning(f.asimut)));
    fl.type = t.valg("type", FlateType::vegg);
    fl.areal = t.tall("areal", en_desimal(brutto - vindusareal[i]),
                      fmt::format("{} m × {} m minus vinduene; {}", felles::kort(f.bredde),
                                  felles::kort(hoyde), sjekk));
    fl.orientering = t.tall("orientering", f.asimut);
    fl.u_verdi = t.tall("u_verdi", periode.vegg, typisk);
    b.flate.push_back(fl);
  }
  const std::string grunnflatekilde =
      fmt::format("grunnflaten {} m × {} m; {}", felles::kort(lengde), felles::kort(bredde), sjekk);
  {
    t.tabell("[[flate]]");
    Flate fl;
    fl.navn = t.tekst("navn", "Tak");
    fl.type = t.valg("type", FlateType::tak);
    fl.areal = t.tall("areal", grunnflate, grunnflatekilde);
    fl.u_verdi = t.tall("u_verdi", periode.tak, typisk);
    b.flate.push_back(fl);
  }
  {
    t.tabell("[[flate]]");
    Flate fl;
    fl.navn = t.tekst("navn", "Gulv på grunn");
    fl.type = t.valg("type", FlateType::gulv);
    fl.areal = t.tall("areal", grunnflate, grunnflatekilde);
    fl.u_verdi = t.tall("u_verdi", periode.gulv, typisk);
    fl.mot = t.valg("mot", Mot::grunn, "antatt plate på mark uten kjeller; kontroller");
    fl.omkrets = t.tall("omkrets", en_desimal(2 * (lengde + bredde)), "rektangelets omkrets");
    b.flate.push_back(fl);
  }

  for (std::size_t i = 0; i < fasader.size(); ++i) {
    if (vindusareal[i] < 0.01) continue;
    const auto& f = fasader[i];
    t.tabell("[[vindu]]");
    Vindu v;
    v.navn = t.tekst("navn", fmt::format("Vinduer {}", retning(f.asimut)));
    v.areal =
        t.tall("areal", vindusareal[i],
               fmt::format("alle vinduer og dører mot {} samlet, antatt {:.0f} % av veggen; {}",
                           retning(f.asimut), f.andel * 100, sjekk));
    v.orientering = t.tall("orientering", f.asimut);
    v.u_verdi = t.tall("u_verdi", periode.vindu, typisk);
    b.vindu.push_back(v);
  }

  t.tabell("[kuldebroer]");
  b.kuldebroer.normalisert = t.tall("normalisert", periode.kuldebro, typisk);

  t.tabell("[infiltrasjon]");
  b.infiltrasjon.n50 = t.tall("n50", periode.n50, fmt::format("{}; helst en målt verdi", typisk));

  t.tabell("[ventilasjon]");
  const bool ventilasjon_gitt = valg.ventilasjon.has_value();
  const VentilasjonType vtype = ventilasjon_gitt
                                    ? *fra_stavemaate<VentilasjonType>(*valg.ventilasjon)
                                    : typisk_ventilasjon(kategori, valg.byggeaar);
  b.ventilasjon.type =
      t.valg("type", vtype,
             ventilasjon_gitt ? "" : "antatt typisk for kategorien og byggeåret; kontroller");
  if (normerte)
    b.ventilasjon.luftmengde = t.tall("luftmengde", normerte->ventilasjon.luftmengde_driftstid,
                                      fmt::format("normert for {}; {}", valg.kategori, sjekk));
  if (vtype == VentilasjonType::balansert)
    b.ventilasjon.gjenvinning =
        t.tall("gjenvinning", typisk_gjenvinning(valg.byggeaar),
               fmt::format("antatt typisk for aggregater fra byggeåret; {}", sjekk));

  const VarmekildeType vkilde = *fra_stavemaate<VarmekildeType>(valg.varme);
  const Varmeandeler va = typiske_andeler(vkilde);
  t.tabell("[[oppvarming.kilde]]");
  Varmekilde k;
  k.type = t.valg("type", vkilde);
  const auto andelkommentar = [&](double andel) {
    return fmt::format("antatt: {}{}; {}", va.hvorfor,
                       andel < 1 ? "; resten dekkes av direkte elektrisk" : "", sjekk);
  };
  k.andel_rom = t.tall("andel_rom", va.rom, andelkommentar(va.rom));
  // Direct electric heating heats the supply air too; other sources keep their default.
  if (vkilde == VarmekildeType::direkte_el)
    k.andel_ventilasjon = t.tall("andel_ventilasjon", 1, "elektrisk varmebatteri; kontroller");
  k.andel_tappevann = t.tall("andel_tappevann", va.tappevann, andelkommentar(va.tappevann));
  b.oppvarming.kilde.push_back(k);

  t.tabell("[distribusjon]");
  b.distribusjon.type =
      t.valg("type", va.fordeling, fmt::format("antatt for {}; {}", valg.varme, sjekk));

  ut.tekst = std::move(t.ut);
  return ut;
}

void ny(const data::Datakilde& dk, const Ny& arg, std::ostream& ut) {
  // A description is edited by hand from the first minute: never replace one unasked.
  std::error_code ec;
  const bool finnes =
      std::filesystem::symlink_status(arg.ut, ec).type() != std::filesystem::file_type::not_found;
  if (finnes && !arg.overskriv)
    throw felles::Feil(
        fmt::format("{} finnes fra før og kan være redigert for hånd. Velg et annet navn med --ut, "
                    "eller bruk --overskriv for å skrive over.",
                    arg.ut.string()));

  sjekk_kommune(arg.kommune);
  const Startbeskrivelse s = lag_startbeskrivelse(dk, arg);
  felles::med_kontekst(fmt::format("skriver {}", arg.ut.string()),
                       [&] { felles::skriv_fil_atomisk(arg.ut, s.tekst); });
  ut << fmt::format("Skrev {}\n", arg.ut.string());

  // The schema the first line points at, beside the description, unless a different
  // file of that name is there.
  const auto skjemasti = arg.ut.parent_path() / nokler::skjemanavn;
  const std::string skjema = nokler::json_skjema();
  bool skriv_skjema = !std::filesystem::exists(skjemasti, ec);
  if (!skriv_skjema) {
    try {
      const std::string gammel = felles::les_fil(skjemasti);
      skriv_skjema = gammel != skjema && gammel.find("\"title\": \"lumo: ") != std::string::npos;
    } catch (const felles::Feil&) {
    }
  }
  if (skriv_skjema) {
    felles::med_kontekst(fmt::format("skriver {}", skjemasti.string()),
                         [&] { felles::skriv_fil_atomisk(skjemasti, skjema); });
    ut << fmt::format("Skrev {}\n", skjemasti.string());
  }
  for (const auto& m : s.merknader) ut << fmt::format("  • {}\n", m);
}

}  // namespace lumo::main
