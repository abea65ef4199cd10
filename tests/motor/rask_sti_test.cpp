// Every description that passes the input checks runs on the fast path, even at the
// edges of the allowed ranges; only models built in code fall back to the dense solver.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "data/datakilde.hpp"
#include "modell/bygning.hpp"
#include "modell/lost/lost.hpp"
#include "motor/iso52016.hpp"

namespace lumo::motor {
namespace {

// Minimal building header put in front of every description; the 1 m² floor area keeps the
// envelope itself the only varying part.
const std::string grunnlag =
    "[bygning]\nnavn = \"Hus\"\nkategori = \"smaahus\"\nbyggeaar = 1987\noppvarmet_bra = 1\n";

// Parses the text, resolves it against an empty data source and asks kan_loses_raskt whether the
// fast path accepts the result.
bool rask(const std::string& tekst) {
  const auto b = modell::bygning_fra_tekst(tekst);
  return kan_loses_raskt(modell::lost::Lost::fra(b, data::Datakilde{}));
}

std::string flate(const std::string& type, double areal, double u, const std::string& mer = "") {
  // Each surface name takes a number from std::rand(), so several surfaces in one description
  // normally get different names.
  return "[[flate]]\nnavn = \"F" + std::to_string(std::rand()) + "\"\ntype = \"" + type +
         "\"\nareal = " + std::to_string(areal) + "\nu_verdi = " + std::to_string(u) + "\n" + mer;
}

TEST(RaskSti, YtterkanteneAvOmraadeneGaarRaskt) {
  // Each case sits at a range edge: areas of 0.01 and 1e6, U from 0.01 to 10, ground floors with a
  // 0.00001 perimeter, a 0.06 or 100 depth, zero leakage, airflow and capacity, a 1e-300 layer
  // thickness, and a zone of zero volume with b-factor 0.
  const std::string tilfeller[] = {
      flate("vegg", 0.01, 0.01),
      flate("vegg", 1e6, 10),
      "[[vindu]]\nnavn = \"V\"\nareal = 0.01\nu_verdi = 0.01\n" + flate("tak", 0.01, 0.01),
      flate("gulv", 0.01, 0.01, "mot = \"grunn\"\nomkrets = 0.00001\ndybde = 100\n"),
      flate("gulv", 1e6, 0.01, "mot = \"grunn\"\nomkrets = 0.00001\n") +
          "[grunn]\nledningsevne = 0.1\n",
      flate("vegg", 0.01, 0.01, "mot = \"grunn\"\ndybde = 0.06\nover_terreng = 100\n") +
          flate("gulv", 1e6, 0.01, "mot = \"grunn\"\n") + "[grunn]\nledningsevne = 0.1\n",
      flate("vegg", 0.01, 10, "mot = \"grunn\"\ndybde = 100\nover_terreng = 0.000001\n"),
      flate("vegg", 0.01, 0.01) +
          "[infiltrasjon]\nn50 = 0\n[ventilasjon]\ntype = \"balansert\"\nluftmengde = 0\n"
          "luftmengde_natt = 0\n[drift]\ninnvendig_varmekapasitet = 0\n[lufting]\nmaks_luftmengde = 0\n",
      flate("vegg", 1e6, 10) + "[infiltrasjon]\nn50 = 50\n[ventilasjon]\ntype = \"avtrekk\"\n"
                               "luftmengde = 100\n[drift]\ninnvendig_varmekapasitet = 1e6\n",
      "[[flate]]\nnavn = \"L\"\ntype = \"vegg\"\nareal = 0.01\nlag = [{ materiale = \"tre\", "
      "tykkelse = 1e-300 }]\nmasseplassering = \"midt\"\n",
      flate("vegg", 0.01, 0.01, "sone = \"G\"\nmot = \"uoppvarmet\"\nb_faktor = 0\n") +
          "[[sone]]\nnavn = \"G\"\nvolum = 0\nluftveksling = 0\n",
  };
  for (const auto& t : tilfeller) EXPECT_TRUE(rask(grunnlag + t)) << t;
}

// Random descriptions drawn across the allowed ranges.
TEST(RaskSti, TilfeldigeGyldigeBeskrivelserGaarRaskt) {
  // A fixed seed gives the same 300 descriptions on every run, so a failure can be reproduced.
  std::mt19937 rng(13);
  // Log-uniform draw: the exponent is uniform between ln lav and ln hoy, so each decade is equally
  // likely; 1e-6 to 100 spans eight decades.
  const auto logjevn = [&](double lav, double hoy) {
    return std::exp(std::uniform_real_distribution<double>(std::log(lav), std::log(hoy))(rng));
  };
  for (int i = 0; i < 300; ++i) {
    std::string t = grunnlag;
    // Between one and four surfaces; type and boundary are drawn independently, so combinations
    // such as a roof against the ground occur too.
    const int antall = 1 + static_cast<int>(rng() % 4);
    for (int f = 0; f < antall; ++f) {
      const char* typer[] = {"vegg", "tak", "gulv"};
      const char* mot[] = {"ute", "grunn", "uoppvarmet"};
      std::string mer = "mot = \"" + std::string(mot[rng() % 3]) + "\"\n";
      mer += "dybde = " + std::to_string(logjevn(1e-6, 100)) + "\n";
      mer += "over_terreng = " + std::to_string(logjevn(1e-6, 100)) + "\n";
      mer += "omkrets = " + std::to_string(logjevn(1e-6, 1e5)) + "\n";
      t += flate(typer[rng() % 3], logjevn(0.01, 1e6), logjevn(0.01, 10), mer);
    }
    // One ground conductivity and one n50 per description, both drawn log-uniformly as well.
    t += "[grunn]\nledningsevne = " + std::to_string(logjevn(0.1, 10)) + "\n";
    t += "[infiltrasjon]\nn50 = " + std::to_string(logjevn(1e-6, 50)) + "\n";
    EXPECT_TRUE(rask(t)) << t;
  }
}

}  // namespace
}  // namespace lumo::motor
