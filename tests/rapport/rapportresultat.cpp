#include "rapportresultat.hpp"

namespace lumo::test {

namespace {

std::vector<double> timer(double verdi) { return std::vector<double>(8760, verdi); }

modell::LostFlate flate(const char* navn, modell::FlateType type, double areal, double u, double helning,
                        double asimut, modell::Mot mot = modell::Mot::ute, bool vindu = false) {
  modell::LostFlate f;
  f.navn = navn;
  f.type = type;
  f.areal = areal;
  f.u_verdi = u;
  f.helning = helning;
  f.orientering = asimut;
  f.mot = mot;
  f.er_vindu = vindu;
  return f;
}

}  // namespace

kjor::Resultat rapportresultat() {
  using modell::FlateType;
  kjor::Resultat r;
  r.bygning.bygning.navn = "Testhus";
  r.bygning.bygning.byggeaar = 1985;
  r.bygning.bygning.oppvarmet_bra = 150;

  auto& l = r.lost;
  l.navn = "Testhus";
  l.byggeaar = 1985;
  l.oppvarmet_bra = 150;
  l.oppvarmet_volum = 360;
  l.korreksjonsareal = 150;
  l.flater = {
      flate("Vegg sør", FlateType::vegg, 60, 0.3, 90, 180),
      flate("Vegg nord", FlateType::vegg, 40, 0.2, 90, 0),
      flate("Tak", FlateType::tak, 80, 0.15, 0, 0),
      flate("Gulv", FlateType::gulv, 80, 0.1, 180, 0, modell::Mot::grunn),
      flate("Vindu sør", FlateType::vegg, 20, 1.2, 90, 180, modell::Mot::ute, true),
      flate("Dør", FlateType::vegg, 10, 1.5, 90, 0, modell::Mot::ute, true),
  };
  l.soner = {{.navn = "Kjeller_øst", .h_iu = 12.25, .h_ue = 30, .h_ug = 5.5}};
  l.kuldebroer = 9;
  l.n50 = 2.5;
  l.ventilasjonstype = modell::VentilasjonType::balansert;
  l.luftmengde = 1.2;
  l.gjenvinning = 0.8;
  l.sfp = 1.5;
  l.settpunkt_oppvarming = 21;
  l.settpunkt_kjoling = 26;
  l.driftstider.ventilasjon = {7, 17};
  l.driftstider.oppvarming = {22, 6};
  l.forutsetninger = {{"infiltrasjon.n50", "2.5 h⁻¹", "typisk for TEK87"}};

  r.energikarakter.bokstav = "C";
  r.energikarakter.spesifikk_vektet = 140.4;
  r.energikarakter.grenser = {95, 120, 145, 175, 205, 250};
  r.energikarakter.kategorinavn = "Småhus";
  r.energikarakter.korreksjonsareal = 150;
  r.energikarakter.til_neste = 20.4;

  r.klimasted = "Oslo";
  r.vaerdata.temperatur = timer(5);
  auto& ts = r.timeserie;
  for (auto* s : {&ts.t_ute, &ts.t_inne, &ts.t_operativ, &ts.romkjoling, &ts.ventilasjonskjoling, &ts.pumper,
                  &ts.soltilskudd, &ts.internlast, &ts.sol_horisontal, &ts.lufting})
    *s = timer(0);
  ts.romoppvarming = timer(1500);    // 13 140 kWh
  ts.ventilasjonsvarme = timer(300);  // 2 628 kWh
  ts.varmtvann = timer(450);          // 3 942 kWh
  ts.vifter = timer(100);
  ts.belysning = timer(200);
  ts.utstyr = timer(300);
  ts.soner = {timer(8)};

  r.systemoppsett.kilder = {
      {.navn = "Luft–vann-varmepumpe", .spf_kilde = "tabell", .andel_rom = 0.7, .andel_ventilasjon = 0.7,
       .andel_tappevann = 0.5, .spf = 2.8},
      {.navn = "Varmtvannsbereder", .spf_kilde = "direkte", .andel_rom = 0, .andel_tappevann = 0.5, .spf = 1},
      {.navn = "Panelovner", .spf_kilde = "direkte", .andel_rom = 0.3, .andel_ventilasjon = 0.3, .spf = 1},
  };

  systemer::Energipost post;
  post.nr = "1a";
  post.navn = "Romoppvarming";
  post.netto = 13140;
  post.brutto = 13140;
  post.spf = 2.1;
  post.tilfort = 6257;
  r.energibudsjett.poster = {post};
  r.energibudsjett.netto_totalt = 22338;
  r.energibudsjett.brutto_totalt = 22338;
  r.energibudsjett.tilfort_totalt = 15455;

  using systemer::Energibaerer;
  r.levert.per_baerer = {{Energibaerer::Elektrisitet, 14000},
                         {Energibaerer::Fjernkjoling, 100},
                         {Energibaerer::BiobrenselLukket, 1000},
                         {Energibaerer::BiobrenselAapent, 355}};
  r.levert.levert_totalt = 15455;
  r.levert.vektet = {{Energibaerer::Elektrisitet, 14000, 14000},
                     {Energibaerer::Fjernkjoling, 100, 100},
                     {Energibaerer::BiobrenselLukket, 1000, 450},
                     {Energibaerer::BiobrenselAapent, 355, 510}};
  r.levert.vektet_totalt = 15060;
  r.levert.spesifikk_vektet = 140.4;

  r.varmetapsbudsjett.totalt = 1.05;
  r.effektbehov.termisk_w = 7800;
  r.effektbehov.termisk_time = 1038;
  r.effektbehov.samlet_w = 8600;
  r.effektbehov.samlet_time = 1038;
  r.merknader = {"Restbehovet dekkes av direkte elektrisk oppvarming."};
  return r;
}

}  // namespace lumo::test
