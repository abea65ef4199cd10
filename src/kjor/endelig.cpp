#include "kjor/endelig.hpp"

#include <fmt/format.h>

#include <cmath>
#include <string_view>

#include "felles/feil.hpp"

namespace lumo::kjor {

namespace {

[[noreturn]] void ugyldig(std::string melding) {
  throw felles::Feil("resultatet er ugyldig: " + std::move(melding) +
                     ". Kontroller inndataene (og klimafilen) for urimelige verdier");
}

void tall(std::string_view navn, double v) {
  if (!std::isfinite(v)) ugyldig(fmt::format("«{}» er {}", navn, v));
}

void serie(std::string_view navn, const std::vector<double>& verdier, bool temperatur = false) {
  for (std::size_t h = 0; h < verdier.size(); ++h) {
    const double v = verdier[h];
    if (!std::isfinite(v)) ugyldig(fmt::format("«{}» er {} i time {}", navn, v, h));
    if (temperatur && (v < laveste_temperatur || v > hoyeste_temperatur))
      ugyldig(fmt::format("«{}» er {:g} °C i time {}, utenfor {}–{} °C", navn, v, h,
                          laveste_temperatur, hoyeste_temperatur));
  }
}

}  // namespace

void sjekk_resultat(const Resultat& r) {
  const auto& t = r.timeserie;
  serie("t_inne", t.t_inne, true);
  serie("t_operativ", t.t_operativ, true);
  for (const auto& s : t.soner) serie("sonetemperatur", s, true);
  for (const auto& [navn, s] :
       {std::pair{"t_ute", &t.t_ute}, {"romoppvarming", &t.romoppvarming},
        {"ventilasjonsvarme", &t.ventilasjonsvarme}, {"romkjoling", &t.romkjoling},
        {"ventilasjonskjoling", &t.ventilasjonskjoling}, {"varmtvann", &t.varmtvann},
        {"vifter", &t.vifter}, {"pumper", &t.pumper}, {"belysning", &t.belysning},
        {"utstyr", &t.utstyr}, {"soltilskudd", &t.soltilskudd}, {"internlast", &t.internlast},
        {"sol_horisontal", &t.sol_horisontal}, {"lufting", &t.lufting}})
    serie(navn, *s);

  const auto& v = r.varmetapsbudsjett;
  for (const double x : {v.vegger, v.tak, v.gulv, v.vinduer_dorer, v.kuldebroer, v.transmisjon,
                         v.infiltrasjon, v.klimaskjerm, v.ventilasjon, v.totalt})
    tall("varmetapstall", x);
  for (const auto& p : r.energibudsjett.poster) {
    for (const double x : {p.netto, p.tap, p.brutto, p.spf, p.tilfort}) tall(p.navn, x);
    for (const auto& b : p.baerere) tall(p.navn, b.energi);
  }
  tall("netto energibehov", r.energibudsjett.netto_totalt);
  tall("tilført energi", r.energibudsjett.tilfort_totalt);
  const auto& l = r.levert;
  for (const double x : {l.levert_totalt, l.egenbruk, l.eksportert, l.netto_levert, l.vektet_totalt,
                         l.spesifikk_vektet})
    tall("levert energi", x);
  for (const auto& b : l.vektet) {
    tall("levert energi", b.levert);
    tall("vektet levert energi", b.vektet);
  }
  for (const double g : r.energikarakter.grenser) tall("karaktergrense", g);
  tall("effektbehov", r.effektbehov.termisk_w);
  tall("effektbehov", r.effektbehov.elspesifikk_w);
  tall("effektbehov", r.effektbehov.samlet_w);
  if (r.solcelle) {
    serie("solcelleproduksjon", r.solcelle->timeverdier);
    tall("solcelleproduksjon", r.solcelle->produksjon);
  }
}

}  // namespace lumo::kjor
