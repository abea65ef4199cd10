// Writes a made-up portfolio of building descriptions with synthetic weather years, for
// timing runs over many buildings (scripts/ytelse.sh).
//
//   lag_portefolje KATALOG [ANTALL]      (default 1000)
//
// KATALOG gets klima/<sted>.epw (six SYNTHETIC weather years, not for real calculations)
// and bygg-0001.toml … : houses, blocks of flats, offices, schools and kindergartens of
// varied size, age, envelope and heating, each with none to two scenarios, spread over the
// weather files. The same arguments give the same files.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "felles/fil.hpp"
#include "klima/syntetisk.hpp"

namespace {

struct Sted {
  const char* navn;
  double bredde, lengde, forskyvning;
};

constexpr Sted steder[] = {
    {"Oslo", 59.91, 10.75, 0.0},       {"Bergen", 60.39, 5.32, 1.5},   {"Trondheim", 63.43, 10.39, -1.5},
    {"Tromsø", 69.65, 18.96, -4.0},    {"Kristiansand", 58.15, 8.0, 1.0}, {"Røros", 62.57, 11.38, -5.0},
};

struct Kategori {
  const char* nokkel;
  double min_bra, maks_bra;
  int min_etasjer, maks_etasjer;
};

constexpr Kategori kategorier[] = {
    {"smaahus", 70, 300, 1, 2},      {"smaahus", 90, 250, 1, 2},       {"boligblokk", 400, 6000, 3, 8},
    {"kontorbygg", 300, 8000, 2, 6}, {"skolebygg", 800, 6000, 1, 3}, {"barnehage", 250, 1500, 1, 2},
};

const char* kilder[] = {"luft_luft_vp", "luft_vann_vp", "vaeske_vann_vp", "fjernvarme", "el_kjel", "pellets"};

struct Trekk {
  std::mt19937_64 motor;
  double tall(double fra, double til) { return std::uniform_real_distribution<double>(fra, til)(motor); }
  int heltall(int fra, int til) { return std::uniform_int_distribution<int>(fra, til)(motor); }
  bool mynt(double sannsynlighet) { return tall(0, 1) < sannsynlighet; }
};

std::string bygning(Trekk& t, int nr, const std::filesystem::path& klima) {
  const auto& k = kategorier[t.heltall(0, std::size(kategorier) - 1)];
  const auto& sted = steder[t.heltall(0, std::size(steder) - 1)];
  const double bra = std::round(t.tall(k.min_bra, k.maks_bra));
  const int etasjer = t.heltall(k.min_etasjer, k.maks_etasjer);
  const int aar = t.heltall(1950, 2022);
  const double fotavtrykk = bra / etasjer;
  const double forhold = t.tall(1.0, 2.5);
  const double lengde = std::sqrt(fotavtrykk * forhold), bredde = fotavtrykk / lengde;
  const double omkrets = 2 * (lengde + bredde);
  const double hoyde = 3.0 * etasjer;
  // Windows and doors take 12–30 % of the facade, but never more than a quarter of the
  // heated floor area (the most the building regulations let a dwelling have).
  const double vindusandel = std::min(t.tall(0.12, 0.3), 0.25 * bra / (omkrets * hoyde));

  std::string s = fmt::format(
      "[bygning]\nnavn = \"Bygg {:04}\"\nkategori = \"{}\"\nbyggeaar = {}\noppvarmet_bra = {:.1f}\n\n"
      "[klima]\nepw = \"{}\"\nkommune = \"{}\"\n\n",
      nr, k.nokkel, aar, bra, (klima / (std::string(sted.navn) + ".epw")).string(), sted.navn);

  // Four walls, one per direction; newer buildings insulate better.
  const double alder = (2022.0 - aar) / 72.0;
  const double u_vegg = t.mynt(0.2) ? 0 : 0.15 + alder * t.tall(0.2, 0.6);
  const double u_vindu = 0.8 + alder * t.tall(0.5, 2.0);
  const double sider[] = {lengde, bredde, lengde, bredde};
  for (int i = 0; i < 4; ++i) {
    const double brutto = sider[i] * hoyde;
    s += fmt::format("[[flate]]\nnavn = \"Vegg {}\"\ntype = \"vegg\"\nareal = {:.1f}\norientering = {:.1f}\n",
                     i, brutto * (1 - vindusandel), 90.0 * i);
    if (u_vegg > 0) s += fmt::format("u_verdi = {:.3f}\n", u_vegg);  // else the period's value
    s += "\n";
  }
  s += fmt::format("[[flate]]\nnavn = \"Tak\"\ntype = \"tak\"\nareal = {:.1f}\nu_verdi = {:.3f}\n\n", fotavtrykk,
                   0.1 + alder * t.tall(0.1, 0.4));
  s += fmt::format(
      "[[flate]]\nnavn = \"Gulv\"\ntype = \"gulv\"\nareal = {:.1f}\nu_verdi = {:.3f}\nmot = \"grunn\"\n"
      "omkrets = {:.1f}\n\n",
      fotavtrykk, 0.12 + alder * t.tall(0.1, 0.3), omkrets);
  if (t.mynt(0.25)) {
    s += "[[flate]]\nnavn = \"Vegg mot bod\"\ntype = \"vegg\"\nareal = 12.0\nu_verdi = 0.4\nmot = \"uoppvarmet\"\n"
         "sone = \"Bod\"\n\n";
    // A storeroom has no heating pipes: without `andel_distribusjonstap` it would get every
    // loss the description puts in unheated rooms, a whole office's worth in 40 m³.
    s += "[[sone]]\nnavn = \"Bod\"\nvolum = 40.0\nandel_distribusjonstap = 0.0\n[[sone.flate]]\n"
         "navn = \"Bodvegger\"\ntype = \"vegg\"\nareal = 30.0\nu_verdi = 0.8\n\n";
  }
  for (int i = 0; i < 4; ++i)
    s += fmt::format("[[vindu]]\nnavn = \"Vinduer {}\"\nareal = {:.2f}\norientering = {:.1f}\nu_verdi = {:.2f}\n\n", i,
                     sider[i] * hoyde * vindusandel, 90.0 * i, u_vindu);

  s += fmt::format("[infiltrasjon]\nn50 = {:.1f}\n\n", 0.6 + alder * t.tall(1.0, 5.0));
  const bool balansert = aar > 1990 ? t.mynt(0.8) : t.mynt(0.3);
  if (balansert)
    s += fmt::format("[ventilasjon]\ntype = \"balansert\"\ngjenvinning = {:.2f}\n\n", t.tall(0.6, 0.85));
  else
    s += "[ventilasjon]\ntype = \"avtrekk\"\n\n";

  const char* kilde = kilder[t.heltall(0, std::size(kilder) - 1)];
  const bool smaahus = std::string(k.nokkel) == "smaahus";
  if (std::string(kilde) == "luft_luft_vp" && smaahus) {
    s += "[[oppvarming.kilde]]\ntype = \"luft_luft_vp\"\nandel_rom = 0.6\n\n"
         "[[oppvarming.kilde]]\ntype = \"direkte_el\"\nandel_rom = 0.4\nandel_ventilasjon = 1.0\n"
         "andel_tappevann = 1.0\n\n";
  } else {
    if (std::string(kilde) == "luft_luft_vp") kilde = "luft_vann_vp";
    s += fmt::format(
        "[[oppvarming.kilde]]\ntype = \"{}\"\nandel_rom = 1.0\nandel_ventilasjon = 1.0\nandel_tappevann = 1.0\n\n"
        "[distribusjon]\ntype = \"{}\"\n\n",
        kilde, t.mynt(0.5) ? "radiator" : "gulvvarme");
  }
  if (t.mynt(0.2)) s += fmt::format("[solcelle]\nareal = {:.1f}\n\n", std::round(fotavtrykk * t.tall(0.1, 0.4)));

  const int scenarioer = t.heltall(0, 2);
  if (scenarioer >= 1)
    s += fmt::format("[[scenario]]\nnavn = \"Tettere bygg\"\n[scenario.endringer.infiltrasjon]\nn50 = {:.1f}\n\n",
                     t.tall(0.6, 1.5));
  if (scenarioer >= 2)
    s += fmt::format(
        "[[scenario]]\nnavn = \"Nye vinduer\"\n[scenario.endringer]\n"
        "vindu = [{{ navn = \"Vinduer 0\", u_verdi = 0.8 }}, {{ navn = \"Vinduer 2\", u_verdi = 0.8 }}]\n\n");
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "Bruk: %s KATALOG [ANTALL]\nSkriver en oppdiktet portefølje med syntetiske klimaår.\n",
                 argc > 0 ? argv[0] : "lag_portefolje");
    return 2;
  }
  const std::filesystem::path katalog = argv[1];
  const int antall = argc == 3 ? std::atoi(argv[2]) : 1000;
  try {
    std::filesystem::create_directories(katalog / "klima");
    for (const auto& sted : steder) {
      lumo::klima::SyntetiskSted s;
      s.sted = std::string(sted.navn) + " (syntetisk)";
      s.breddegrad = sted.bredde;
      s.lengdegrad = sted.lengde;
      s.temperaturforskyvning = sted.forskyvning;
      lumo::felles::skriv_fil_atomisk(katalog / "klima" / (std::string(sted.navn) + ".epw"),
                                      lumo::klima::syntetisk_epw(s));
    }
    Trekk t{std::mt19937_64(2026)};
    for (int nr = 1; nr <= antall; ++nr)
      lumo::felles::skriv_fil_atomisk(katalog / fmt::format("bygg-{:04}.toml", nr),
                                      bygning(t, nr, std::filesystem::absolute(katalog / "klima")));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Error: %s\n", e.what());
    return 1;
  }
  std::printf("Skrev %d bygninger og %zu klimaår til %s\n", antall, std::size(steder), katalog.c_str());
  return 0;
}
