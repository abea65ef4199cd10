#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>

#include "felles/feil.hpp"
#include "hjelp.hpp"
#include "klima/epw.hpp"

namespace lumo::klima {
namespace {

using test::TempKatalog;

constexpr const char* location = "LOCATION,Oslo,None,NOR,CERRA,u4xsudc0fn37,59.91273,10.74609,1, 10.5 ";

// One data record of 22 fields; the read columns are 7, 9, 13, 14, 15, 16 and 22.
std::string rad(double temp, double ir = 300, double glob = 100, double dir = 50, double diff = 40,
                double vind = 3.5, double rf = 80) {
  return fmt::format("2010,1,1,1,60, ,{},0,{},101325,0,0,{},{},{},{},0,0,0,0,180,{}", temp, rf, ir, glob, dir,
                     diff, vind);
}

std::string hode(const std::string& forste = location, const std::string& nl = "\n") {
  std::string t = forste + nl;
  for (int i = 0; i < 7; ++i) t += fmt::format("HEADER {}{}", i + 2, nl);
  return t;
}

std::string epw(std::size_t timer, const std::string& forste = location, const std::string& nl = "\n") {
  auto t = hode(forste, nl);
  for (std::size_t i = 0; i < timer; ++i) t += rad(static_cast<double>(i % 24)) + nl;
  return t;
}

std::vector<std::string> kjede(const std::function<void()>& f) {
  try {
    f();
  } catch (const felles::Feil& e) {
    return e.kjede;
  }
  ADD_FAILURE() << "ingen feil";
  return {};
}

TEST(Epw, LeserLocationOgSerier) {
  auto t = hode();
  t += rad(-3.5, 310, 120, 60, 45, 4.2, 91) + "\n";
  for (std::size_t i = 1; i < timer_per_aar; ++i) t += rad(1) + "\n";
  const auto v = Vaerdata::fra_tekst(t);
  EXPECT_EQ(v.sted, "Oslo");
  EXPECT_EQ(v.land, "NOR");
  EXPECT_DOUBLE_EQ(v.breddegrad, 59.91273);
  EXPECT_DOUBLE_EQ(v.lengdegrad, 10.74609);
  EXPECT_DOUBLE_EQ(v.tidssone, 1);
  EXPECT_DOUBLE_EQ(v.hoyde, 10.5);
  for (const auto* s : {&v.temperatur, &v.relativ_fuktighet, &v.globalstraaling, &v.direktestraaling,
                        &v.diffusstraaling, &v.himmelstraaling, &v.vind})
    EXPECT_EQ(s->size(), timer_per_aar);
  EXPECT_DOUBLE_EQ(v.temperatur[0], -3.5);
  EXPECT_DOUBLE_EQ(v.relativ_fuktighet[0], 91);
  EXPECT_DOUBLE_EQ(v.himmelstraaling[0], 310);
  EXPECT_DOUBLE_EQ(v.globalstraaling[0], 120);
  EXPECT_DOUBLE_EQ(v.direktestraaling[0], 60);
  EXPECT_DOUBLE_EQ(v.diffusstraaling[0], 45);
  EXPECT_DOUBLE_EQ(v.vind[0], 4.2);
}

TEST(Epw, FoersteLinje) {
  struct Tilfelle {
    std::string forste;
    bool godtatt;
  };
  const std::vector<Tilfelle> tilfeller = {
      {"location,Oslo,None,NOR,CERRA,x,59.9,10.7,1,10", true},
      {"LoCaTiOn,Oslo,None,NOR,CERRA,x,59.9,10.7,1,10,ekstra", true},
      {"\xEF\xBB\xBFLOCATION,Oslo,None,NOR,CERRA,x,59.9,10.7,1,10", false},  // byte-order mark
      {" LOCATION,Oslo,None,NOR,CERRA,x,59.9,10.7,1,10", false},
      {"LOCATION ,Oslo,None,NOR,CERRA,x,59.9,10.7,1,10", false},
      {"LOCATION,Oslo,None,NOR,CERRA,x,59.9,10.7,1", false},  // nine fields
      {"DESIGN CONDITIONS,0,a,b,c,d,e,f,g,h", false},
  };
  for (const auto& t : tilfeller) {
    SCOPED_TRACE(t.forste);
    const auto tekst = epw(timer_per_aar, t.forste);
    if (t.godtatt) {
      EXPECT_EQ(Vaerdata::fra_tekst(tekst).sted, "Oslo");
    } else {
      EXPECT_EQ(kjede([&] { Vaerdata::fra_tekst(tekst); }),
                std::vector<std::string>{"første linje er ikke en gyldig LOCATION-linje"});
    }
  }
  EXPECT_EQ(kjede([] { Vaerdata::fra_tekst(""); }), std::vector<std::string>{"EPW mangler LOCATION-linje"});
}

TEST(Epw, UlesbareTallGirNull) {
  const auto v = Vaerdata::fra_tekst(epw(timer_per_aar, "LOCATION, Bø i Telemark ,-, NOR ,x,y,nord,+10.5,abc,"));
  EXPECT_EQ(v.sted, "Bø i Telemark");
  EXPECT_EQ(v.land, "NOR");
  EXPECT_EQ(v.breddegrad, 0);
  EXPECT_EQ(v.lengdegrad, 10.5);
  EXPECT_EQ(v.tidssone, 0);
  EXPECT_EQ(v.hoyde, 0);

  // "nan" and "inf" are no numbers here either: they read as 0 instead of poisoning the year.
  auto t = hode("LOCATION,Oslo,-,NOR,x,y,nan,inf,-infinity,NaN");
  t += "2010,1,1,1,60, ,nan,0,inf,101325,0,0,NaN,-inf,INF,nan,0,0,0,0,180,inf\n";
  for (std::size_t i = 1; i < timer_per_aar; ++i) t += rad(1) + "\n";
  const auto u = Vaerdata::fra_tekst(t);
  for (double x : {u.breddegrad, u.lengdegrad, u.tidssone, u.hoyde, u.temperatur[0], u.relativ_fuktighet[0],
                   u.himmelstraaling[0], u.globalstraaling[0], u.direktestraaling[0], u.diffusstraaling[0],
                   u.vind[0]})
    EXPECT_EQ(x, 0);
}

TEST(Epw, Antall) {
  // A leap year gives its first 8760 records.
  auto skudd = hode();
  for (std::size_t i = 0; i < 8784; ++i) skudd += rad(i < timer_per_aar ? 1.0 : 50.0) + "\n";
  const auto v = Vaerdata::fra_tekst(skudd);
  EXPECT_EQ(v.temperatur.size(), timer_per_aar);
  EXPECT_EQ(v.temperatur.back(), 1.0);

  EXPECT_EQ(kjede([] { Vaerdata::fra_tekst(epw(8759)); }),
            std::vector<std::string>{"EPW inneholder 8759 timer, forventet 8760"});
  EXPECT_EQ(kjede([] { Vaerdata::fra_tekst(hode()); }),
            std::vector<std::string>{"EPW inneholder 0 timer, forventet 8760"});
  // Too short a header: the first data lines are taken as header.
  EXPECT_EQ(kjede([] { Vaerdata::fra_tekst(std::string(location) + "\n" + rad(1) + "\n" + rad(1)); }),
            std::vector<std::string>{"EPW inneholder 0 timer, forventet 8760"});
}

TEST(Epw, KortOgTommeLinjerTellerIkke) {
  auto t = hode();
  t += "2010,1,1,1,60, ,5,0,80,101325,0,0,300,100,50,40,0,0,0,0,180\n";  // 21 fields
  t += "\n   \t \r\n";
  t += rad(2) + "\n";
  for (std::size_t i = 1; i < timer_per_aar - 1; ++i) t += rad(1) + "\n";
  t += rad(3);  // the last line without a line feed
  const auto v = Vaerdata::fra_tekst(t);
  EXPECT_EQ(v.temperatur.front(), 2);
  EXPECT_EQ(v.temperatur.back(), 3);
}

TEST(Epw, Mangelverdier) {
  auto t = hode();
  t += rad(99.9, 9999, 9999, 9999, 9999, 999) + "\n";
  t += rad(-40, 9998.5, -3, -0.5, -1, 998.9) + "\n";
  t += rad(0, 12000, 10000, 9999.1, 9998, -2) + "\n";
  for (std::size_t i = 3; i < timer_per_aar; ++i) t += rad(1) + "\n";
  const auto v = Vaerdata::fra_tekst(t);
  EXPECT_EQ(v.temperatur[0], 99.9);
  EXPECT_EQ(v.himmelstraaling[0], 0);
  EXPECT_EQ(v.globalstraaling[0], 0);
  EXPECT_EQ(v.direktestraaling[0], 0);
  EXPECT_EQ(v.diffusstraaling[0], 0);
  EXPECT_EQ(v.vind[0], 0);

  EXPECT_EQ(v.temperatur[1], -40);
  EXPECT_EQ(v.himmelstraaling[1], 9998.5);
  EXPECT_EQ(v.globalstraaling[1], 0);
  EXPECT_EQ(v.direktestraaling[1], 0);
  EXPECT_EQ(v.diffusstraaling[1], 0);
  EXPECT_EQ(v.vind[1], 998.9);

  EXPECT_EQ(v.himmelstraaling[2], 0);
  EXPECT_EQ(v.globalstraaling[2], 0);
  EXPECT_EQ(v.direktestraaling[2], 0);
  EXPECT_EQ(v.diffusstraaling[2], 9998);
  EXPECT_EQ(v.vind[2], -2);  // only the marker is cleared
}

TEST(Epw, CrlfLeserSomLf) {
  auto lf = hode(location, "\n"), crlf = hode(location, "\r\n");
  for (std::size_t i = 0; i < timer_per_aar; ++i) {
    const auto r = rad(static_cast<double>(i % 37) - 10, 280, 5.0 * (i % 11), 3.0 * (i % 7), 2, 0.1 * (i % 50));
    lf += r + "\n";
    crlf += r + "\r\n";
  }
  const auto a = Vaerdata::fra_tekst(lf), b = Vaerdata::fra_tekst(crlf);
  EXPECT_EQ(a.hoyde, b.hoyde);
  EXPECT_EQ(a.temperatur, b.temperatur);
  EXPECT_EQ(a.vind, b.vind);
  EXPECT_EQ(a.globalstraaling, b.globalstraaling);
  EXPECT_EQ(b.vind[49], 4.9);
}

Vaerdata konstant(double temp) {
  Vaerdata v;
  v.temperatur.assign(timer_per_aar, temp);
  return v;
}

TEST(Epw, MiddelOgGraddager) {
  EXPECT_EQ(konstant(20).graddager(17), 0);
  EXPECT_DOUBLE_EQ(konstant(7).graddager(17), 3650);

  // Month index as temperature: each monthly mean is exactly its index.
  Vaerdata v;
  for (std::size_t t = 0; t < timer_per_aar; ++t) v.temperatur.push_back(maaned_for_time(t));
  const auto m = v.maanedsmiddeltemperatur();
  for (int i = 0; i < 12; ++i) EXPECT_EQ(m[static_cast<std::size_t>(i)], i);
  EXPECT_EQ(maaned_for_time(743), 0);
  EXPECT_EQ(maaned_for_time(744), 1);
  EXPECT_EQ(maaned_for_time(8015), 10);
  EXPECT_EQ(maaned_for_time(8016), 11);
  EXPECT_EQ(maaned_for_time(8759), 11);

  // Daily means, not hourly values, decide the degree-days; a short last day counts as a day.
  Vaerdata d;
  for (int i = 0; i < 24; ++i) d.temperatur.push_back(i < 12 ? 10 : 20);  // mean 15
  for (int i = 0; i < 6; ++i) d.temperatur.push_back(16);
  EXPECT_DOUBLE_EQ(d.graddager(17), 2 + 1);
  EXPECT_DOUBLE_EQ(d.aarsmiddeltemperatur(), (12 * 10 + 12 * 20 + 6 * 16) / 30.0);
  // Months with no hours read as 0.
  EXPECT_EQ(d.maanedsmiddeltemperatur()[1], 0);
}

TEST(Epw, Avkod) {
  EXPECT_EQ(avkod("Tromsø"), "Tromsø");
  EXPECT_EQ(avkod("Troms\xF8"), "Tromsø");
  EXPECT_EQ(avkod("\xC5lesund \xE6\xF8\xE5"), "Ålesund æøå");
  EXPECT_EQ(avkod(""), "");
}

TEST(Epw, FraFil) {
  TempKatalog tmp;
  const auto sti = tmp / "sted.epw";
  test::skriv(sti, epw(timer_per_aar, "LOCATION,Troms\xF8,-,NOR,x,y,69.6,18.9,1,10"));
  // Invalid UTF-8 becomes U+FFFD here; only archive heads fall back to Latin-1.
  EXPECT_EQ(Vaerdata::fra_fil(sti).sted, "Troms\uFFFD");

  const auto mangler = tmp / "finnes-ikke.epw";
  const auto k = kjede([&] { Vaerdata::fra_fil(mangler); });
  ASSERT_EQ(k.size(), 2u);
  EXPECT_EQ(k[0], "leser " + mangler.string());
  EXPECT_NE(k[1].find("No such file"), std::string::npos);

  test::skriv(sti, epw(100));
  EXPECT_EQ(kjede([&] { Vaerdata::fra_fil(sti); }),
            (std::vector<std::string>{"tolker " + sti.string(), "EPW inneholder 100 timer, forventet 8760"}));
}

TEST(Epw, PosisjonUtenforKloden) {
  EXPECT_EQ(kjede([&] { Vaerdata::fra_tekst(epw(timer_per_aar, "LOCATION,X,-,NOR,x,y,95,10,1,10")); }),
            (std::vector<std::string>{"LOCATION-linjen har breddegrad 95, lengdegrad 10 og tidssone 1; "
                                      "gyldig er −90–90, −180–180 og −14–14"}));
}

// Only a regular file of a size a weather year can have is read: a device or a directory
// would be read until memory runs out, and so would a huge file.
TEST(Epw, BareVanligeFilerAvRimeligStorrelse) {
  TempKatalog tmp;
  const auto stor = tmp / "stor.epw";
  test::skriv(stor, "");
  std::filesystem::resize_file(stor, maks_epw_storrelse + 1);  // sparse: costs no disk
  for (const auto& [sti, melding] :
       {std::pair{std::filesystem::path("/dev/zero"), std::string("er ikke en vanlig fil; oppgi en EPW-fil")},
        std::pair{tmp.sti, std::string("er ikke en vanlig fil; oppgi en EPW-fil")},
        std::pair{stor, std::string("filen er 50 MB; en EPW-fil med ett års timeverdier er høyst 50 MB")}}) {
    const auto k = kjede([&] { Vaerdata::fra_fil(sti); });
    ASSERT_EQ(k.size(), 2u);
    EXPECT_EQ(k[0], "leser " + sti.string());
    EXPECT_EQ(k[1], melding);
  }
}

// Unparsed fields read as 0 and the missing-value marker 99.9 °C stay as the format reads
// them, but are counted for the run's note.
TEST(Epw, TellerUlesteOgManglendeTimer) {
  const auto v0 = Vaerdata::fra_tekst(epw(timer_per_aar));
  EXPECT_EQ(v0.timer_med_uleste_felt, 0u);
  EXPECT_EQ(v0.timer_uten_temperatur, 0u);

  std::string t = hode();
  for (std::size_t i = 0; i < timer_per_aar; ++i) {
    std::string r = rad(i < 3 ? 99.9 : 5.0);
    if (i == 10 || i == 11) r.replace(r.find(",300,"), 5, ",x,");  // unreadable sky radiation
    t += r + "\n";
  }
  const auto v = Vaerdata::fra_tekst(t);
  EXPECT_EQ(v.timer_med_uleste_felt, 2u);
  EXPECT_EQ(v.timer_uten_temperatur, 3u);
  EXPECT_EQ(v.temperatur[0], 99.9);
  EXPECT_EQ(v.himmelstraaling[10], 0);
}

// The real files next to the project, with their quirks: CRLF, a geohash for the WMO
// field, "1" as time zone, blanks around the elevation, a Latin-1 place name,
// LF and a quoted comment with commas (Bergen).
TEST(Epw, VirkeligeFiler) {
  const auto data = test::delt_data();
  if (data.empty()) GTEST_SKIP() << "delte data mangler";
  const auto mappe = data / "epw";

  struct Fil {
    const char* navn;
    const char* sted;
    double bredde, lengde, tidssone, hoyde, middel, global_kwh;
  };
  const std::vector<Fil> filer = {
      {"TMYNO_Oslo_CERRA_1991-2020.epw", "Oslo", 59.91273, 10.74609, 1, 10.5, 7.28, 986},
      {"TMYNO_Trondheim_CERRA_1991-2020.epw", "Trondheim", 63.43049, 10.39506, 1, 9.5, 6.94, 805},
      {"TMYNO_Tromsø_CERRA_1991-2020.epw", "Tromsø", 69.6489, 18.95508, 1, NAN, 2.95, 718},
      {"TMYNO_Paris_CERRA_1991-2020.epw", "FR-Paris", 48.85341, 2.3488, 1, 43.0, 13.01, NAN},
      {"NOR_Bergen.013110_IWEC.epw", "BERGEN", 60.30, 5.22, 1, 50.0, 7.11, NAN},
  };
  for (const auto& f : filer) {
    SCOPED_TRACE(f.navn);
    const auto v = Vaerdata::fra_fil(mappe / f.navn);
    EXPECT_EQ(v.sted, f.sted);
    EXPECT_DOUBLE_EQ(v.breddegrad, f.bredde);
    EXPECT_DOUBLE_EQ(v.lengdegrad, f.lengde);
    EXPECT_EQ(v.tidssone, f.tidssone);
    if (!std::isnan(f.hoyde)) {
      EXPECT_EQ(v.hoyde, f.hoyde);
    }
    EXPECT_NEAR(v.aarsmiddeltemperatur(), f.middel, 0.005);
    double global = 0;
    for (double g : v.globalstraaling) global += g;
    if (!std::isnan(f.global_kwh)) {
      EXPECT_NEAR(global / 1000, f.global_kwh, 0.5);
    }
    EXPECT_GT(v.graddager(17), 0);
  }

  // The first upload of Tromsø has its name in Latin-1: U+FFFD when read as a file,
  // the right name when decoded with the Latin-1 fallback.
  const auto latin1 = mappe / "TMYNO_Tromsø_CERRA_1991-2020.original-upload-latin1.epw";
  EXPECT_EQ(Vaerdata::fra_fil(latin1).sted, "Troms\uFFFD");
  const auto hode = test::les(latin1).substr(0, 512);
  EXPECT_EQ(avkod(hode).substr(0, 17), "LOCATION,Tromsø,");
}

}  // namespace
}  // namespace lumo::klima
