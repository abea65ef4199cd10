#include "rapport/enova_xml.hpp"

#include <fmt/format.h>

#include <numeric>

#include "felles/fil.hpp"
#include "felles/tall.hpp"
#include "felles/tekst.hpp"
#include "modell/lost/lost.hpp"
#include "rapport/klimakilde.hpp"

namespace lumo::rapport::enova_xml {

namespace {

using felles::fast;

// The document as lines at their depth.
struct Dokument {
  std::string tekst;

  void linje(int dybde, std::string_view innhold) {
    tekst.append(static_cast<std::size_t>(2 * dybde), ' ');
    tekst += innhold;
    tekst += '\n';
  }
  void start(int dybde, std::string_view navn) { linje(dybde, fmt::format("<{}>", navn)); }
  void slutt(int dybde, std::string_view navn) { linje(dybde, fmt::format("</{}>", navn)); }
  void verdi(int dybde, std::string_view navn, std::string_view v) {
    linje(dybde, fmt::format("<{0}>{1}</{0}>", navn, v));
  }
};

// Area and area-weighted U-value of one kind of surface.
struct Flatesum {
  double areal = 0;
  double ua = 0;
  double u() const { return areal > 0 ? ua / areal : 0; }
};

Flatesum summer(const modell::Lost& lost, bool vindu, modell::FlateType type) {
  Flatesum s;
  for (const auto& f : lost.flater) {
    if (f.er_vindu != vindu || (!vindu && f.type != type)) continue;
    s.areal += f.areal;
    s.ua += f.areal * f.u_verdi;
  }
  return s;
}

double aarssum(const std::vector<double>& serie) {
  return std::accumulate(serie.begin(), serie.end(), 0.0);
}

double levert_for(const systemer::Levert& levert, systemer::Energibaerer baerer) {
  for (const auto& andel : levert.per_baerer)
    if (andel.baerer == baerer) return andel.energi;
  return 0;
}

std::string_view ventilasjonskode(modell::VentilasjonType type) {
  switch (type) {
    case modell::VentilasjonType::naturlig: return "NATURLIG";
    case modell::VentilasjonType::avtrekk: return "AVTREKK";
    case modell::VentilasjonType::balansert: return "BALANSERT";
  }
  return "NATURLIG";
}

std::string oppvarmingssystem(const systemer::Systemoppsett& oppsett) {
  std::string ut;
  for (const auto& kilde : oppsett.kilder) {
    if (!(kilde.andel_rom > 1e-6)) continue;
    if (!ut.empty()) ut += "; ";
    ut += esc(kilde.navn);
  }
  return ut;
}

}  // namespace

std::string esc(std::string_view tekst) {
  std::string ut;
  ut.reserve(tekst.size());
  for (const char c : tekst) {
    switch (c) {
      case '&': ut += "&amp;"; break;
      case '<': ut += "&lt;"; break;
      case '>': ut += "&gt;"; break;
      case '"': ut += "&quot;"; break;
      default: ut += c;
    }
  }
  return ut;
}

std::string kilde(const kjor::Resultat& r) {
  const auto& info = r.bygning.bygning;
  const auto& lost = r.lost;
  const double a = lost.oppvarmet_bra;
  const Flatesum vegg = summer(lost, false, modell::FlateType::vegg);
  const Flatesum tak = summer(lost, false, modell::FlateType::tak);
  const Flatesum gulv = summer(lost, false, modell::FlateType::gulv);
  const Flatesum vindu = summer(lost, true, modell::FlateType::vegg);
  const auto& ts = r.timeserie;

  Dokument d;
  d.linje(0, R"(<?xml version="1.0" encoding="UTF-8"?>)");
  d.linje(0, R"(<Enheter xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">)");
  d.start(1, "Enhet");
  d.start(2, "Adresser");
  d.start(3, "BygningsAdresse");
  d.start(4, "AdresseInfo");
  if (info.adresse) d.verdi(5, "Gateadresse", esc(*info.adresse));
  d.verdi(5, "BygningsbeskrivelseFritekst", esc(info.navn));
  d.slutt(4, "AdresseInfo");
  d.slutt(3, "BygningsAdresse");
  d.slutt(2, "Adresser");

  d.start(2, "Inngangsverdi");
  d.verdi(3, "Bygningskategori", esc(felles::til_store(r.energikarakter.kategorinavn)));
  d.verdi(3, "Byggeaar", fmt::format("{}", info.byggeaar));
  d.verdi(3, "M2Yttervegger", fast(vegg.areal, 0));
  d.verdi(3, "M2Tak", fast(tak.areal, 0));
  d.verdi(3, "M2Gulv", fast(gulv.areal, 0));
  d.verdi(3, "M2VinduDorGlass", fast(vindu.areal, 0));
  d.verdi(3, "BRAOppvarmet", fast(a, 0));
  d.verdi(3, "BRA", fast(a, 0));
  d.verdi(3, "M3OppvarmetLuft", fast(lost.oppvarmet_volum, 0));
  d.verdi(3, "UYttervegger", fast(vegg.u(), 2));
  d.verdi(3, "UTak", fast(tak.u(), 2));
  d.verdi(3, "UGulv", fast(gulv.u(), 2));
  d.verdi(3, "UVinduer", fast(vindu.u(), 2));
  d.verdi(3, "ArealAndelVinduDorGlass", fast(vindu.areal / a * 100, 1));
  d.verdi(3, "NormalisertKuldebro", fast(lost.kuldebroer / a, 2));
  d.verdi(3, "Lekkasjetall", fast(lost.n50, 2));
  d.verdi(3, "TempVirkningsgradVarmegjenvinner", fast(lost.gjenvinning * 100, 2));
  d.verdi(3, "VifteeffektLuftmengderIDriftstiden", fast(lost.sfp, 2));
  d.verdi(3, "VentilasjonsluftmengdeIDriftstidenGjSn", fast(lost.luftmengde, 2));
  d.verdi(3, "SettpunkttemperaturOppvarming", fast(lost.settpunkt_oppvarming, 1));
  d.verdi(3, "SettpunkttemperaturKjoling", fast(lost.kjoling ? lost.settpunkt_kjoling : 0.0, 1));
  d.start(3, "Driftstider");
  d.verdi(4, "Ventilasjon", fast(modell::lost::timer_per_dogn(lost.driftstider.ventilasjon), 0));
  d.verdi(4, "Oppvarming", fast(modell::lost::timer_per_dogn(lost.driftstider.oppvarming), 0));
  d.slutt(3, "Driftstider");
  d.verdi(3, "Ventilasjonstype", ventilasjonskode(lost.ventilasjonstype));
  d.verdi(3, "Oppvarmingssystem", oppvarmingssystem(r.systemoppsett));
  const auto kilde = klimakilde(r).type;
  d.verdi(3, "KlimastasjonKilde",
          esc(r.klimasted) + (kilde == Klimakildetype::tmy   ? " (TMY CERRA 1991-2020)"
                              : kilde == Klimakildetype::epw ? " (egen EPW-fil)"
                                                             : " (syntetisk demonstrasjonsår)"));
  d.start(3, "Programvare");
  d.verdi(4, "Applikasjon", "lumo");
  d.verdi(4, "Versjon", "0.4.2");
  d.verdi(4, "FriBeskrivelse", "Dynamisk timesberegning etter NS 3031:2025 / NS-EN ISO 52016-1");
  d.slutt(3, "Programvare");
  if (info.energiraadgiver) {
    d.start(3, "Energiradgiver");
    d.verdi(4, "Navn", esc(*info.energiraadgiver));
    d.slutt(3, "Energiradgiver");
  }
  d.slutt(2, "Inngangsverdi");

  d.start(2, "Beregningsresultat");
  d.start(3, "NettoEnergibudsjettPrKvm");
  const auto per_m2 = [&](const std::vector<double>& serie) { return fast(aarssum(serie) / 1000 / a, 1); };
  d.verdi(4, "Romoppvarming", per_m2(ts.romoppvarming));
  d.verdi(4, "Ventilasjonsvarme", per_m2(ts.ventilasjonsvarme));
  d.verdi(4, "Varmtvann", per_m2(ts.varmtvann));
  d.verdi(4, "Vifter", per_m2(ts.vifter));
  d.verdi(4, "Pumper", per_m2(ts.pumper));
  d.verdi(4, "Belysning", per_m2(ts.belysning));
  d.verdi(4, "TekniskUtstyr", per_m2(ts.utstyr));
  d.verdi(4, "Romkjoling", per_m2(ts.romkjoling));
  d.verdi(4, "Ventilasjonskjoling", per_m2(ts.ventilasjonskjoling));
  d.verdi(4, "TotaltNettoEnergibehov", fast(r.energibudsjett.netto_totalt / a, 1));
  d.slutt(3, "NettoEnergibudsjettPrKvm");
  d.verdi(3, "LevertEnergiSpesifiktNormalisertKlima", fast(r.levert.spesifikk_vektet, 2));
  d.verdi(3, "LevertEnergiNormalisertKlima", fast(r.levert.vektet_totalt, 0));
  d.start(3, "ForventetLevertEnergi");
  d.start(4, "LevertEnergi");
  using systemer::Energibaerer;
  const auto levert = [&](Energibaerer b) { return levert_for(r.levert, b); };
  d.verdi(5, "Elektrisitet", fast(levert(Energibaerer::Elektrisitet), 0));
  d.verdi(5, "Olje", fast(levert(Energibaerer::Olje), 0));
  d.verdi(5, "Gass", fast(levert(Energibaerer::Gass), 0));
  d.verdi(5, "Fjernvarme", fast(levert(Energibaerer::Fjernvarme), 0));
  d.verdi(5, "Biobrensel",
          fast(levert(Energibaerer::BiobrenselLukket) + levert(Energibaerer::BiobrenselAapent), 0));
  d.verdi(5, "AnnenEnergivare", fast(levert(Energibaerer::Annet), 0));
  d.verdi(5, "Totalt", fast(r.levert.levert_totalt, 0));
  d.slutt(4, "LevertEnergi");
  d.slutt(3, "ForventetLevertEnergi");
  d.verdi(3, "Energikarakter", r.energikarakter.bokstav);
  d.slutt(2, "Beregningsresultat");
  d.slutt(1, "Enhet");
  d.slutt(0, "Enheter");
  return std::move(d.tekst);
}

void skriv(const kjor::Resultat& resultat, const std::filesystem::path& sti) {
  felles::skriv_fil_atomisk(sti, kilde(resultat));
}

}  // namespace lumo::rapport::enova_xml
