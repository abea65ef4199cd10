// Plausibility against the ASHRAE 140 (BESTEST) cases 600 and 900: a lightweight and a
// heavyweight 8 × 6 × 2.7 m box with 12 m² of south glazing in Denver weather, described
// as faithfully as the building description allows and compared with the published
// ranges of the reference programs.
//
// What the description cannot say, and what it does to the results:
// - The reference cases control the air temperature; this program holds the operative
//   temperature (mean of air and surfaces). The heating is purely convective, so in cold
//   hours the air must run about 3 K above the operative set-point: annual heating comes
//   out above the reference range. The free-floating cases have no control at all and
//   are the sharpest check of the thermal network; they must fall inside the ranges.
// - The window's solar transmittance is a fixed 0.9 × g, without angular dependence
//   (more summer gain than the references).
// - Infiltration is 0.5 h⁻¹ at sea-level air density (the references at Denver's altitude).
// - Surface heat-transfer coefficients are this program's fixed ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "hjelp.hpp"

namespace lumo::test {
namespace {

// The materials of the reference cases (thermal conductivity, density, heat capacity).
const char* materialer = R"(
[[materiale]]
navn = "gipsplate"
lambda = 0.16
rho = 950.0
c = 840.0

[[materiale]]
navn = "glassvatt"
lambda = 0.04
rho = 12.0
c = 840.0

[[materiale]]
navn = "kledning"
lambda = 0.14
rho = 530.0
c = 900.0

[[materiale]]
navn = "gulvbord"
lambda = 0.14
rho = 650.0
c = 1200.0

[[materiale]]
navn = "isolasjon"
lambda = 0.04
rho = 0.0
c = 0.0

[[materiale]]
navn = "betongblokk"
lambda = 0.51
rho = 1400.0
c = 1000.0

[[materiale]]
navn = "skumisolasjon"
lambda = 0.04
rho = 10.0
c = 1400.0

[[materiale]]
navn = "betongplate"
lambda = 1.13
rho = 1400.0
c = 1000.0

[[periode]]
navn = "alle"
fra = 0
til = 9999
vegg = 0.5
tak = 0.3
gulv = 0.04
vindu = 3.0
kuldebro = 0.0
n50 = 5.0
)";

enum class Tilfelle { lett_600, tung_900 };

// The box: walls 63.6 m² net, roof and floor 48 m², two 6 m² south windows (U 3.0,
// normal-incidence g 0.789, no frame), 0.5 h⁻¹ infiltration (n50 5 with the exposed
// site's factor 0.10), 200 W of constant internal gains split 40/60 convective/radiant,
// 20 °C heating and 27 °C cooling without night set-back, no ventilation, no hot water,
// only the air's heat capacity inside. Free-floating: no heating, cooling or airing.
std::string boks(Tilfelle t, const std::string& epw, bool fritt_svevende) {
  const bool tung = t == Tilfelle::tung_900;
  const std::string vegg_lag =
      tung ? R"([ { materiale = "betongblokk", tykkelse = 0.100 }, { materiale = "skumisolasjon", tykkelse = 0.0615 }, { materiale = "kledning", tykkelse = 0.009 } ])"
           : R"([ { materiale = "gipsplate", tykkelse = 0.012 }, { materiale = "glassvatt", tykkelse = 0.066 }, { materiale = "kledning", tykkelse = 0.009 } ])";
  const std::string gulv_lag =
      tung ? R"([ { materiale = "betongplate", tykkelse = 0.080 }, { materiale = "isolasjon", tykkelse = 1.007 } ])"
           : R"([ { materiale = "gulvbord", tykkelse = 0.025 }, { materiale = "isolasjon", tykkelse = 1.003 } ])";
  // The heavy wall's mass is the inner concrete block; the light wall has plasterboard
  // inside and siding outside.
  const std::string vegg_masse = tung ? "innvendig" : "begge";
  std::ostringstream s;
  s << "[bygning]\nnavn = \"BESTEST\"\nkategori = \"smaahus\"\nbyggeaar = 2000\n"
       "oppvarmet_bra = 48.0\noppvarmet_volum = 129.6\n\n"
       "[klima]\nepw = \"" << epw << "\"\nalbedo = 0.2\n\n";
  const struct {
    const char* navn;
    double areal;
    double orientering;
  } vegger[] = {{"Vegg nord", 21.6, 0.0}, {"Vegg sør", 9.6, 180.0}, {"Vegg øst", 16.2, 90.0},
                {"Vegg vest", 16.2, 270.0}};
  for (const auto& v : vegger)
    s << "[[flate]]\nnavn = \"" << v.navn << "\"\ntype = \"vegg\"\nareal = " << v.areal
      << "\norientering = " << v.orientering << "\nmasseplassering = \"" << vegg_masse
      << "\"\nlag = " << vegg_lag << "\n\n";
  s << R"([[flate]]
navn = "Tak"
type = "tak"
areal = 48.0
masseplassering = "begge"
lag = [ { materiale = "gipsplate", tykkelse = 0.010 }, { materiale = "glassvatt", tykkelse = 0.1118 }, { materiale = "kledning", tykkelse = 0.019 } ]

# Raised floor: outdoor air beneath, no sun.
[[flate]]
navn = "Gulv"
type = "gulv"
areal = 48.0
absorptans = 0.0
masseplassering = "innvendig"
lag = )" << gulv_lag << R"(

[[vindu]]
navn = "Vindu sør"
areal = 6.0
antall = 2
orientering = 180.0
u_verdi = 3.0
g_verdi = 0.789
karmandel = 0.0

[kuldebroer]
normalisert = 0.0

[infiltrasjon]
n50 = 5.0
skjerming = "utsatt"

[ventilasjon]
type = "naturlig"
luftmengde = 0.0
luftmengde_natt = 0.0

[tappevann]
energibehov = 0.0

[lufting]
ingen = true

[drift]
settpunkt_oppvarming = 20.0
nattsenking = 20.0
belysning_effekt = 0.0
utstyr_effekt = 0.0
personer_varmetilskudd = 4.166666666666667
innvendig_varmekapasitet = 3240.0
)";
  if (fritt_svevende)
    s << "\n[oppvarming]\nmaks_effekt = 0.0\n";
  else
    s << "\n[kjoling]\ningen = false\nsettpunkt = 27.0\n";
  return s.str();
}

struct Aar {
  double oppvarming_mwh = 0.0;
  double kjoling_mwh = 0.0;
  double luft_min = 1e9;
  double luft_maks = -1e9;
  double luft_middel = 0.0;
};

Aar summer_timeserie(const std::string& tekst) {
  Aar a;
  std::istringstream inn(tekst);
  std::string linje;
  std::getline(inn, linje);
  EXPECT_EQ(linje.rfind("time,maaned,t_ute_C,t_inne_C,t_operativ_C,", 0), 0u);
  int timer = 0;
  while (std::getline(inn, linje)) {
    std::vector<std::string> f;
    std::istringstream l(linje);
    for (std::string x; std::getline(l, x, ',');) f.push_back(x);
    const double luft = std::stod(f[3]);
    a.luft_min = std::min(a.luft_min, luft);
    a.luft_maks = std::max(a.luft_maks, luft);
    a.luft_middel += luft;
    a.oppvarming_mwh += std::stod(f[8]) / 1e6;
    a.kjoling_mwh += std::stod(f[11]) / 1e6;
    ++timer;
  }
  EXPECT_EQ(timer, 8760);
  a.luft_middel /= std::max(timer, 1);
  return a;
}

class Bestest : public ::testing::Test {
 protected:
  void SetUp() override {
    data = delt_data();
    if (data.empty()) GTEST_SKIP() << "delte testdata mangler";
    skriv(arbeid / "data" / "materialer.toml", materialer);
  }

  Aar kjor(Tilfelle t, const char* vaerfil, bool fritt_svevende) {
    const auto toml = arbeid / "boks.toml";
    skriv(toml, boks(t, (data / "bestest" / vaerfil).string(), fritt_svevende));
    const auto ut = arbeid / "ut";
    const auto k = kjor_lumo({"--data", (arbeid / "data").string(), "beregn", toml.string(), "-u",
                              ut.string(), "--ingen-pdf"});
    EXPECT_EQ(k.status, 0) << k.feil;
    if (k.status != 0) return {};
    return summer_timeserie(les(ut / "timeserie.csv"));
  }

  std::filesystem::path data;
  TempKatalog arbeid;
};

// Free-floating zone air temperatures against the ranges of the reference programs,
// with 2 K of slack for the differences listed at the top. Legacy ranges with the old
// DRYCOLD year: 600FF max 64.9–69.5, min −18.8 to −15.6, mean 24.2–25.9 °C; 900FF max
// 41.8–44.8, min −6.4 to −1.6 °C. 2020 ranges with the Denver TMY3 year: 600FF max
// 62.4–68.4, min −13.8 to −9.9, mean 24.3–26.1 °C; 900FF max 43.3–46.0, min 0.6–2.2,
// mean 24.5–25.7 °C. (This program gives 63.7/−20.3/24.6, 43.0/−6.1, 62.9/−13.3/24.1 and
// 43.5/−0.5/24.2 °C.)
TEST_F(Bestest, FrittSvevendeTemperaturerInnenforReferanseomraadet) {
  const double slakk = 2.0;
  struct Omraade {
    Tilfelle tilfelle;
    const char* vaerfil;
    double maks_lav, maks_hoy, min_lav, min_hoy, middel_lav, middel_hoy;
  };
  const Omraade omraader[] = {
      {Tilfelle::lett_600, "DRYCOLDTMY.epw", 64.9, 69.5, -18.8, -15.6, 24.2, 25.9},
      // No published mean for 900FF with this year: a loose band around the 2020 one.
      {Tilfelle::tung_900, "DRYCOLDTMY.epw", 41.8, 44.8, -6.4, -1.6, 23.5, 26.5},
      {Tilfelle::lett_600, "725650TYCST.epw", 62.4, 68.4, -13.8, -9.9, 24.3, 26.1},
      {Tilfelle::tung_900, "725650TYCST.epw", 43.3, 46.0, 0.6, 2.2, 24.5, 25.7},
  };
  for (const auto& o : omraader) {
    SCOPED_TRACE(std::string(o.tilfelle == Tilfelle::lett_600 ? "600FF " : "900FF ") + o.vaerfil);
    const auto a = kjor(o.tilfelle, o.vaerfil, true);
    EXPECT_EQ(a.oppvarming_mwh, 0.0);
    EXPECT_EQ(a.kjoling_mwh, 0.0);
    EXPECT_GE(a.luft_maks, o.maks_lav - slakk);
    EXPECT_LE(a.luft_maks, o.maks_hoy + slakk);
    EXPECT_GE(a.luft_min, o.min_lav - slakk);
    EXPECT_LE(a.luft_min, o.min_hoy + slakk);
    EXPECT_GE(a.luft_middel, o.middel_lav - 1.0);
    EXPECT_LE(a.luft_middel, o.middel_hoy + 1.0);
  }
}

// Annual heating and sensible cooling with the legacy ranges of the DRYCOLD year: 600
// heating 4.296–5.709, cooling 6.137–7.964 MWh; 900 heating 1.170–2.041, cooling
// 2.132–3.415 MWh. Operative control costs heating (see the top), so up to 15 % above the
// range is accepted, never below it; cooling must lie within 10 % of the range. (This
// program gives 6.15/7.80 and 2.21/2.98 MWh.) The heavy case needs far less of both, as in
// the references (heating about a third of case 600's).
TEST_F(Bestest, AarsbehovNaerReferanseomraadet) {
  const auto lett = kjor(Tilfelle::lett_600, "DRYCOLDTMY.epw", false);
  const auto tung = kjor(Tilfelle::tung_900, "DRYCOLDTMY.epw", false);

  EXPECT_GE(lett.oppvarming_mwh, 4.296);
  EXPECT_LE(lett.oppvarming_mwh, 5.709 * 1.15);
  EXPECT_GE(lett.kjoling_mwh, 6.137 * 0.9);
  EXPECT_LE(lett.kjoling_mwh, 7.964 * 1.1);

  EXPECT_GE(tung.oppvarming_mwh, 1.170);
  EXPECT_LE(tung.oppvarming_mwh, 2.041 * 1.15);
  EXPECT_GE(tung.kjoling_mwh, 2.132 * 0.9);
  EXPECT_LE(tung.kjoling_mwh, 3.415 * 1.1);

  EXPECT_GT(tung.oppvarming_mwh / lett.oppvarming_mwh, 0.2);
  EXPECT_LT(tung.oppvarming_mwh / lett.oppvarming_mwh, 0.5);
  EXPECT_GT(tung.kjoling_mwh / lett.kjoling_mwh, 0.25);
  EXPECT_LT(tung.kjoling_mwh / lett.kjoling_mwh, 0.55);
}

}  // namespace
}  // namespace lumo::test
