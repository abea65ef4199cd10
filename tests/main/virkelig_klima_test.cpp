// `lumo beregn` end to end on real weather years (Oslo, Tromsø, Bergen, Paris): the runs
// succeed, the results are physically ordered and the climate correction uses the table.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "hjelp.hpp"

namespace lumo::test {
namespace {

using nlohmann::json;

// A small realistic detached house from around 2005 with balanced ventilation.
std::string hus(const std::string& klima) {
  return R"([bygning]
navn = "Testhus"
kategori = "smaahus"
byggeaar = 2005
oppvarmet_bra = 120.0
oppvarmet_volum = 290.0

[klima]
)" + klima + R"(

[[flate]]
navn = "Yttervegg"
type = "vegg"
areal = 130.0
u_verdi = 0.22
orientering = 180.0

[[flate]]
navn = "Tak"
type = "tak"
areal = 65.0
u_verdi = 0.15

[[flate]]
navn = "Gulv"
type = "gulv"
areal = 65.0
u_verdi = 0.15
mot = "grunn"
omkrets = 33.0

[[vindu]]
navn = "Vindu sør"
areal = 2.0
antall = 6
orientering = 180.0
u_verdi = 1.2

[[vindu]]
navn = "Vindu nord"
areal = 1.5
antall = 4
orientering = 0.0
u_verdi = 1.2

[infiltrasjon]
n50 = 2.5

[ventilasjon]
type = "balansert"
gjenvinning = 0.75
)";
}

struct Utfall {
  Kjoring kjoring;
  json resultat;
  std::string maaned;  // maaned.csv
  std::string timeserie;
};

// Net space heating (post "1a") in kWh.
double romoppvarming(const json& r) {
  for (const auto& p : r["energibudsjett"]["poster"])
    if (p["nr"] == "1a") return p["netto"].get<double>();
  ADD_FAILURE() << "post 1a mangler";
  return 0.0;
}

std::vector<std::vector<std::string>> csv_rader(const std::string& tekst) {
  std::vector<std::vector<std::string>> rader;
  std::istringstream inn(tekst);
  for (std::string linje; std::getline(inn, linje);) {
    std::vector<std::string> felt;
    std::istringstream l(linje);
    for (std::string f; std::getline(l, f, ',');) felt.push_back(f);
    rader.push_back(felt);
  }
  return rader;
}

// Annual mean weighted by the month lengths of a 365-day year.
double aarsmiddel(const std::vector<double>& maaneder) {
  static const int dager[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  double sum = 0.0;
  for (int m = 0; m < 12; ++m) sum += maaneder[m] * dager[m];
  return sum / 365.0;
}

// Each place is calculated once for the whole suite.
class VirkeligKlima : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const auto data = delt_data();
    if (data.empty()) return;
    katalog_ = new TempKatalog;
    utfall_ = new std::map<std::string, Utfall>;
    const std::map<std::string, std::string> filer = {
        {"oslo", "TMYNO_Oslo_CERRA_1991-2020.epw"},
        {"tromso", "TMYNO_Tromsø_CERRA_1991-2020.epw"},
        {"tromso_latin1", "TMYNO_Tromsø_CERRA_1991-2020.original-upload-latin1.epw"},
        {"bergen", "NOR_Bergen.013110_IWEC.epw"},
        {"paris", "TMYNO_Paris_CERRA_1991-2020.epw"},
    };
    for (const auto& [navn, fil] : filer) kjor(navn, "epw = \"" + (data / "epw" / fil).string() + "\"");
    // The Latin-1 copy's place name is unreadable; naming the municipality still corrects.
    kjor("tromso_latin1_kommune",
         "epw = \"" + (data / "epw" / filer.at("tromso_latin1")).string() +
             "\"\nkommune = \"Tromsø\"");
  }
  static void TearDownTestSuite() {
    delete utfall_;
    utfall_ = nullptr;
    delete katalog_;
    katalog_ = nullptr;
  }
  void SetUp() override {
    if (utfall_ == nullptr) GTEST_SKIP() << "delte testdata mangler";
  }

  static void kjor(const std::string& navn, const std::string& klima) {
    const auto toml = *katalog_ / (navn + ".toml");
    skriv(toml, hus(klima));
    const auto ut = *katalog_ / ("ut_" + navn);
    Utfall u;
    u.kjoring = kjor_lumo({"beregn", toml.string(), "-u", ut.string(), "--ingen-pdf"});
    if (u.kjoring.status == 0) {
      u.resultat = json::parse(les(ut / "resultat.json"));
      u.maaned = les(ut / "maaned.csv");
      u.timeserie = les(ut / "timeserie.csv");
    }
    (*utfall_)[navn] = std::move(u);
  }

  static const Utfall& sted(const std::string& navn) {
    const auto& u = utfall_->at(navn);
    EXPECT_EQ(u.kjoring.status, 0) << navn << ": " << u.kjoring.feil;
    return u;
  }

  static TempKatalog* katalog_;
  static std::map<std::string, Utfall>* utfall_;
};

TempKatalog* VirkeligKlima::katalog_ = nullptr;
std::map<std::string, Utfall>* VirkeligKlima::utfall_ = nullptr;

const char* ingen_faktor = "Fant ingen klimakorrigeringsfaktor";

TEST_F(VirkeligKlima, AlleKjoringerLykkesMedRimeligeTall) {
  for (const auto& [navn, u] : *utfall_) {
    ASSERT_EQ(u.kjoring.status, 0) << navn << ": " << u.kjoring.feil;
    // A 2005 house with balanced ventilation: the net space heating per m² lies well
    // inside what such houses need anywhere from Paris to Tromsø.
    const double rom = romoppvarming(u.resultat) / 120.0;
    EXPECT_GT(rom, 5.0) << navn;
    EXPECT_LT(rom, 120.0) << navn;
    EXPECT_GT(u.resultat["netto_spesifikk"].get<double>(), 40.0) << navn;
    EXPECT_LT(u.resultat["netto_spesifikk"].get<double>(), 250.0) << navn;
    EXPECT_EQ(csv_rader(u.timeserie).size(), 8761u) << navn;
  }
}

TEST_F(VirkeligKlima, KaldereStedTrengerMerRomoppvarming) {
  const double oslo = romoppvarming(sted("oslo").resultat);
  const double tromso = romoppvarming(sted("tromso").resultat);
  const double paris = romoppvarming(sted("paris").resultat);
  const double bergen = romoppvarming(sted("bergen").resultat);
  // Tromsø (annual mean 3.0 °C) against Oslo (7.3 °C) and Paris (13.0 °C).
  EXPECT_GT(tromso, 1.2 * oslo);
  EXPECT_LT(tromso, 2.5 * oslo);
  EXPECT_LT(paris, 0.75 * oslo);
  EXPECT_GT(paris, 0.15 * oslo);
  // Bergen has almost Oslo's annual mean (7.1 °C): milder winter, less sun.
  EXPECT_NEAR(bergen / oslo, 1.0, 0.25);
  // Only the climate moves: the hot-water need is the same everywhere.
  const auto post = [](const json& r, const char* nr) {
    for (const auto& p : r["energibudsjett"]["poster"])
      if (p["nr"] == nr) return p["netto"].get<double>();
    return -1.0;
  };
  EXPECT_DOUBLE_EQ(post(sted("oslo").resultat, "2"), post(sted("tromso").resultat, "2"));
}

TEST_F(VirkeligKlima, OsloErReferansen) {
  const auto& u = sted("oslo");
  EXPECT_EQ(u.resultat["klimasted"], "Oslo");
  EXPECT_TRUE(u.resultat["levert"]["klimakorrigering"].is_null());
  EXPECT_EQ(u.kjoring.feil.find(ingen_faktor), std::string::npos);
}

TEST_F(VirkeligKlima, TromsoOgBergenKorrigeresMedTabellensFaktor) {
  struct Tilfelle {
    const char* navn;
    const char* sted;
    double faktor;
  };
  for (const auto& t : {Tilfelle{"tromso", "Tromsø", 1.4937}, Tilfelle{"bergen", "BERGEN", 0.9443},
                        Tilfelle{"tromso_latin1_kommune", "Tromsø", 1.4937}}) {
    const auto& u = sted(t.navn);
    const auto& k = u.resultat["levert"]["klimakorrigering"];
    ASSERT_TRUE(k.is_object()) << t.navn;
    EXPECT_EQ(k["sted"], t.sted) << t.navn;
    EXPECT_EQ(k["faktor"].get<double>(), t.faktor) << t.navn;
    const double lokalt = k["klimaavhengig_lokalt"].get<double>();
    EXPECT_GT(lokalt, 0.0) << t.navn;
    EXPECT_NEAR(k["klimaavhengig_normert"].get<double>(), lokalt / t.faktor, 1e-9 * lokalt)
        << t.navn;
    EXPECT_EQ(u.kjoring.feil.find(ingen_faktor), std::string::npos) << t.navn;
  }
  // Tromsø's factor above 1 lowers the graded energy below the uncorrected run of the
  // same weather (the Latin-1 copy without a municipality finds no factor).
  EXPECT_LT(sted("tromso").resultat["levert"]["spesifikk_vektet"].get<double>(),
            sted("tromso_latin1").resultat["levert"]["spesifikk_vektet"].get<double>() - 5.0);
}

TEST_F(VirkeligKlima, ParisFaarIngenFaktor) {
  const auto& u = sted("paris");
  EXPECT_EQ(u.resultat["klimasted"], "FR-Paris");
  EXPECT_TRUE(u.resultat["levert"]["klimakorrigering"].is_null());
  EXPECT_NE(u.kjoring.feil.find(std::string(ingen_faktor) + " for «FR-Paris»"), std::string::npos);
  bool i_merknader = false;
  for (const auto& m : u.resultat["merknader"])
    i_merknader = i_merknader || m.get<std::string>().rfind(ingen_faktor, 0) == 0;
  EXPECT_TRUE(i_merknader);
}

// The Latin-1 copy differs only in the LOCATION line: the file is read as UTF-8 with a
// replacement character, the calculation is identical and no factor is found by name.
TEST_F(VirkeligKlima, Latin1KopienGirSammeBeregning) {
  const auto& utf8 = sted("tromso");
  const auto& latin1 = sted("tromso_latin1");
  EXPECT_EQ(latin1.resultat["klimasted"], "Troms\xEF\xBF\xBD");
  EXPECT_EQ(utf8.resultat["energibudsjett"], latin1.resultat["energibudsjett"]);
  EXPECT_EQ(utf8.timeserie, latin1.timeserie);
  EXPECT_TRUE(latin1.resultat["levert"]["klimakorrigering"].is_null());
  EXPECT_NE(latin1.kjoring.feil.find(ingen_faktor), std::string::npos);
}

// The monthly outdoor temperatures agree with the files' annual means (computed
// independently from the raw files: Oslo 7.28, Tromsø 2.95, Bergen 7.11, Paris 13.01 °C).
TEST_F(VirkeligKlima, MaanedstemperaturerStemmerMedAarsmiddel) {
  struct Tilfelle {
    const char* navn;
    double aarsmiddel;
  };
  for (const auto& t : {Tilfelle{"oslo", 7.28}, Tilfelle{"tromso", 2.95},
                        Tilfelle{"tromso_latin1", 2.95}, Tilfelle{"bergen", 7.11},
                        Tilfelle{"paris", 13.01}}) {
    const auto& u = sted(t.navn);
    const auto rader = csv_rader(u.maaned);
    ASSERT_EQ(rader.size(), 13u) << t.navn;
    ASSERT_EQ(rader[0][1], "utetemperatur_C") << t.navn;
    std::vector<double> csv_temp, json_temp;
    for (int m = 1; m <= 12; ++m) csv_temp.push_back(std::stod(rader[m][1]));
    for (const auto& v : u.resultat["maanedsverdier"]["utetemperatur"])
      json_temp.push_back(v.get<double>());
    ASSERT_EQ(json_temp.size(), 12u);
    // Full precision: the stated means are rounded to two decimals.
    EXPECT_NEAR(aarsmiddel(json_temp), t.aarsmiddel, 0.006) << t.navn;
    // One decimal per month in the CSV.
    EXPECT_NEAR(aarsmiddel(csv_temp), t.aarsmiddel, 0.06) << t.navn;
    // Coldest and warmest month where they belong (northern hemisphere).
    const auto [kald, varm] = std::minmax_element(json_temp.begin(), json_temp.end());
    EXPECT_TRUE(kald - json_temp.begin() <= 2 || kald - json_temp.begin() == 11) << t.navn;
    EXPECT_TRUE(varm - json_temp.begin() >= 5 && varm - json_temp.begin() <= 7) << t.navn;
  }
  // Oslo's extremes, hour by hour: −13.7 °C and 27.1 °C.
  const auto rader = csv_rader(sted("oslo").timeserie);
  ASSERT_EQ(rader[0][2], "t_ute_C");
  double lav = 1e9, hoy = -1e9;
  for (std::size_t i = 1; i < rader.size(); ++i) {
    const double t = std::stod(rader[i][2]);
    lav = std::min(lav, t);
    hoy = std::max(hoy, t);
  }
  EXPECT_NEAR(lav, -13.7, 0.051);
  EXPECT_NEAR(hoy, 27.1, 0.051);
}

}  // namespace
}  // namespace lumo::test
