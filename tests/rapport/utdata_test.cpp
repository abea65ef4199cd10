// resultat.json, maaned.csv and timeserie.csv from a hand-made result.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <bit>
#include <cmath>
#include <limits>
#include <sstream>
#include <tuple>

#include "felles/feil.hpp"
#include "felles/tall.hpp"
#include "hjelp.hpp"
#include "rapport/csv_ut.hpp"
#include "rapport/json_ut.hpp"

namespace lumo::rapport {
namespace {

using nlohmann::ordered_json;

// Splits on '\n' with getline, which yields no empty last element after a final newline, so a file
// of a header plus 12 rows gives exactly 13 entries; the tests check the trailing '\n' separately
// for that reason.
std::vector<std::string> linjer(const std::string& tekst) {
  std::vector<std::string> ut;
  std::istringstream inn(tekst);
  for (std::string l; std::getline(inn, l);) ut.push_back(l);
  return ut;
}

// Splits one line on commas with no quote handling, so a quoted field holding a comma would split
// in two; an empty line gives an empty vector.
std::vector<std::string> felter(const std::string& linje) {
  std::vector<std::string> ut;
  std::istringstream inn(linje);
  for (std::string f; std::getline(inn, f, ',');) ut.push_back(f);
  // getline drops an empty field after a final comma, so it is added back here: "a,b," gives {"a",
  // "b", ""}, which keeps the column counts in the timeseries test exact.
  if (!linje.empty() && linje.back() == ',') ut.emplace_back();
  return ut;
}

// A full year of 8760 hourly values forming a sawtooth with period 97: value i is start + steg *
// (i % 97), so serie(0, 10.05) gives 0 at hour 0, 10.05 at hour 1, and 0 again at hour 97.
std::vector<double> serie(double start, double steg) {
  std::vector<double> s(8760);
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = start + steg * static_cast<double>(i % 97);
  return s;
}

// A result with awkward numbers everywhere, so rounding and round trips show.
kjor::Resultat lag_resultat(std::vector<std::string> soner = {}) {
  kjor::Resultat r;
  r.lost.navn = "Hus «Nord»\t\"A\"";
  r.lost.kategori = data::Kategori::Boligblokk;
  r.lost.byggeaar = 1987;
  r.lost.oppvarmet_bra = 152.0;
  for (auto& navn : soner) {
    modell::lost::LostSone sone;
    sone.navn = navn;
    r.lost.soner.push_back(sone);
  }
  r.lost.forutsetninger = {{"infiltrasjon.n50", "4,0 h⁻¹", "typisk for TEK87"}};
  r.klimasted = "Bergen";
  r.vaerdata.temperatur = serie(-7.3, 0.3);
  auto& ts = r.timeserie;
  ts.t_ute = serie(-5.005, 0.1);
  ts.t_inne = serie(20.125, 0.01);
  ts.t_operativ = serie(19.875, 0.01);
  ts.romoppvarming = serie(1000.0 / 3, 7.7);
  ts.ventilasjonsvarme = serie(0.1, 0.2);
  ts.romkjoling = serie(0, 0);
  ts.ventilasjonskjoling = serie(-0.04, 0);
  ts.varmtvann = serie(250.05, 0);
  ts.vifter = serie(30.1, 0);
  ts.pumper = serie(0.2, 0);
  ts.belysning = serie(111.15, 1);
  ts.utstyr = serie(222.25, 1);
  ts.soltilskudd = serie(0, 13.33);
  ts.internlast = serie(400, 0.5);
  ts.sol_horisontal = serie(0, 9.1);
  ts.lufting = serie(0, 0);
  for (std::size_t z = 0; z < soner.size(); ++z) ts.soner.push_back(serie(5.0 + z, 0.01));

  r.varmetapsbudsjett.vegger = 0.1 + 0.2;
  r.varmetapsbudsjett.tak = 1e-7;
  r.varmetapsbudsjett.gulv = 2.5e20;
  r.varmetapsbudsjett.totalt = 0.7;
  systemer::Energipost post;
  post.nr = "1a";
  post.navn = "Romoppvarming";
  post.netto = 1234.5678;
  post.spf = 2.5;
  post.tilfort = 493.827;
  post.klimaavhengig = true;
  post.baerere = {{systemer::Energibaerer::Elektrisitet, 400.0},
                  {systemer::Energibaerer::Fjernvarme, 93.827}};
  r.energibudsjett.poster = {post};
  r.energibudsjett.netto_totalt = 15000.0 / 7;
  r.levert.per_baerer = {{systemer::Energibaerer::Elektrisitet, 400.0}};
  r.levert.vektet = {{systemer::Energibaerer::BiobrenselAapent, 1.0, 1.0 / 3}};
  r.levert.spesifikk_vektet = 123.456;
  r.energikarakter.bokstav = "C";
  r.energikarakter.spesifikk_vektet = 123.456;
  r.energikarakter.grenser = {90, 105, 170.625, 235.625, 301.25, 365};
  r.energikarakter.kategorinavn = "Boligblokk / leilighet";
  r.energikarakter.korreksjonsareal = 152;
  r.energikarakter.til_neste = 18.456;
  r.effektbehov.termisk_w = 5030.2;
  r.effektbehov.termisk_time = 400;
  r.effektbehov.samlet_time = 8759;
  return r;
}

// Checks the top-level key order and values in the written file, including keys filled by the
// writer itself, such as "referanseklima" and the "levert" subkeys that are never set here.
TEST(ResultatJson, MedlemmerOgRekkefolge) {
  test::TempKatalog tmp;
  const auto r = lag_resultat();
  json_ut::skriv(r, tmp / "resultat.json");
  const std::string tekst = test::les(tmp / "resultat.json");
  EXPECT_EQ(tekst.back(), '}');
  const auto j = ordered_json::parse(tekst);

  std::vector<std::string> navn;
  for (const auto& [k, v] : j.items()) navn.push_back(k);
  EXPECT_EQ(navn, (std::vector<std::string>{
                      "navn", "kategori", "byggeaar", "oppvarmet_bra", "klimasted", "referanseklima",
                      "varmetapsbudsjett", "energibudsjett", "netto_spesifikk", "levert",
                      "energikarakter", "effektbehov", "forutsetninger", "merknader",
                      "maanedsverdier"}));
  EXPECT_EQ(j["navn"], "Hus «Nord»\t\"A\"");
  EXPECT_EQ(j["kategori"], "boligblokk");
  EXPECT_TRUE(j["byggeaar"].is_number_integer());
  EXPECT_EQ(j["referanseklima"], "Oslo");
  EXPECT_EQ(j["levert"]["klimakorrigering"], nullptr);
  EXPECT_TRUE(j["levert"].contains("egenbruk"));
  EXPECT_TRUE(j["levert"].contains("eksportert"));
  EXPECT_EQ(j["merknader"], ordered_json::array());
  // Searching the raw text pins the pretty-print layout, with ": " after a key and an empty array
  // written as "[]", which parsing alone would not show.
  EXPECT_NE(tekst.find("\"merknader\": [],"), std::string::npos);
  EXPECT_EQ(j["energibudsjett"]["poster"][0]["baerere"][1], ordered_json::parse(R"(["fjernvarme", 93.827])"));
  EXPECT_EQ(j["levert"]["vektet"][0][0], "biobrensel_aapent");
  EXPECT_EQ(j["forutsetninger"][0]["kilde"], "typisk for TEK87");
  EXPECT_EQ(j["effektbehov"]["samlet_time"], 8759);
  EXPECT_EQ(j["maanedsverdier"]["maaned"][11], "des");
  EXPECT_NE(tekst.find("\"tak\": 1e-7,"), std::string::npos);
  EXPECT_NE(tekst.find("\"gulv\": 2.5e+20,"), std::string::npos);
  // A whole-number double must keep its ".0", so a reader can still tell it apart from the integer
  // "byggeaar".
  EXPECT_NE(tekst.find("\"oppvarmet_bra\": 152.0,"), std::string::npos);

  // Every float reads back bit for bit.
  auto lik = [](const ordered_json& v, double d) {
    // Compares bit patterns rather than using EXPECT_DOUBLE_EQ, which allows a few ULPs; even a
    // last-bit difference, or 0.0 against -0.0, fails here.
    return std::bit_cast<uint64_t>(v.get<double>()) == std::bit_cast<uint64_t>(d);
  };
  EXPECT_TRUE(lik(j["varmetapsbudsjett"]["vegger"], 0.1 + 0.2));
  EXPECT_TRUE(lik(j["energibudsjett"]["netto_totalt"], 15000.0 / 7));
  EXPECT_TRUE(lik(j["netto_spesifikk"], 15000.0 / 7 / 152.0));
  EXPECT_TRUE(lik(j["levert"]["vektet"][0][2], 1.0 / 3));
  // The monthly values come from sammendrag(), the same summary the writer serialises, so every
  // month is compared with its unrounded source.
  const auto m = r.sammendrag().maanedsverdier;
  for (std::size_t i = 0; i < 12; ++i) {
    EXPECT_TRUE(lik(j["maanedsverdier"]["romoppvarming"][i], m.romoppvarming[i]));
    EXPECT_TRUE(lik(j["maanedsverdier"]["utetemperatur"][i], m.utetemperatur[i]));
  }
}

// ordered_json keeps keys in insertion order, so this list mirrors the order in which the writer
// emitted them.
std::vector<std::string> noekler(const ordered_json& objekt) {
  std::vector<std::string> ut;
  for (const auto& [k, v] : objekt.items()) ut.push_back(k);
  return ut;
}

// Every nested record keeps its own field order.
TEST(ResultatJson, NestedeRekkefolger) {
  // json_ut::tekst serialises a summary straight to a string, so no temporary directory is needed.
  const auto j = ordered_json::parse(json_ut::tekst(lag_resultat().sammendrag()));
  using V = std::vector<std::string>;
  EXPECT_EQ(noekler(j["varmetapsbudsjett"]),
            (V{"vegger", "tak", "gulv", "vinduer_dorer", "kuldebroer", "transmisjon", "infiltrasjon",
               "klimaskjerm", "ventilasjon", "totalt", "transmisjon_w_per_k", "infiltrasjon_w_per_k",
               "ventilasjon_w_per_k"}));
  EXPECT_EQ(noekler(j["energibudsjett"]), (V{"poster", "netto_totalt", "brutto_totalt", "tilfort_totalt"}));
  EXPECT_EQ(noekler(j["energibudsjett"]["poster"][0]),
            (V{"nr", "navn", "netto", "tap", "brutto", "spf", "tilfort", "klimaavhengig", "baerere"}));
  EXPECT_EQ(noekler(j["levert"]),
            (V{"per_baerer", "levert_totalt", "egenbruk", "eksportert", "netto_levert", "vektet",
               "vektet_totalt", "spesifikk_vektet", "klimakorrigering"}));
  EXPECT_EQ(noekler(j["energikarakter"]),
            (V{"bokstav", "spesifikk_vektet", "grenser", "kategorinavn", "korreksjonsareal", "til_neste"}));
  EXPECT_EQ(noekler(j["effektbehov"]),
            (V{"termisk_w", "termisk_time", "elspesifikk_w", "elspesifikk_time", "samlet_w", "samlet_time"}));
  EXPECT_EQ(noekler(j["forutsetninger"][0]), (V{"felt", "verdi", "kilde"}));
  EXPECT_EQ(noekler(j["maanedsverdier"]),
            (V{"maaned", "romoppvarming", "ventilasjonsvarme", "varmtvann", "vifter_pumper", "belysning",
               "utstyr", "kjoling", "utetemperatur"}));
  // Every monthly list, the "maaned" names included, must have 12 entries.
  for (const auto& [navn, liste] : j["maanedsverdier"].items()) EXPECT_EQ(liste.size(), 12u) << navn;
  EXPECT_TRUE(j["effektbehov"]["termisk_time"].is_number_integer());
  EXPECT_TRUE(j["energibudsjett"]["poster"][0]["klimaavhengig"].is_boolean());
  EXPECT_EQ(j["energikarakter"]["grenser"].size(), 6u);
}

// Checks the optional and non-finite cases: a set klimakorrigering becomes an object with fixed
// key order, a reset til_neste becomes null, and the NaN and infinity become null, since plain
// JSON has no token for them.
TEST(ResultatJson, KorrigeringKarakterAOgIkkeEndeligeTall) {
  test::TempKatalog tmp;
  auto r = lag_resultat();
  r.levert.klimakorrigering = klima::Korrigering{"Bergen", 0.9669, 80.5, 80.5 / 0.9669};
  r.energikarakter.bokstav = "A";
  r.energikarakter.til_neste.reset();
  r.merknader = {"første", "andre\nlinje"};
  r.varmetapsbudsjett.tak = std::numeric_limits<double>::quiet_NaN();
  r.energibudsjett.poster[0].spf = std::numeric_limits<double>::infinity();
  json_ut::skriv(r, tmp / "resultat.json");
  const auto j = ordered_json::parse(test::les(tmp / "resultat.json"));
  EXPECT_EQ(j["levert"]["klimakorrigering"]["sted"], "Bergen");
  std::vector<std::string> navn;
  for (const auto& [k, v] : j["levert"]["klimakorrigering"].items()) navn.push_back(k);
  EXPECT_EQ(navn, (std::vector<std::string>{"sted", "faktor", "klimaavhengig_lokalt",
                                            "klimaavhengig_normert"}));
  EXPECT_EQ(j["energikarakter"]["til_neste"], nullptr);
  EXPECT_EQ(j["merknader"][1], "andre\nlinje");
  EXPECT_EQ(j["varmetapsbudsjett"]["tak"], nullptr);
  EXPECT_EQ(j["energibudsjett"]["poster"][0]["spf"], nullptr);
}

TEST(ResultatJson, FeilNaarKatalogenMangler) {
  test::TempKatalog tmp;
  // The writer is expected not to create a missing parent directory; it throws felles::Feil
  // instead.
  EXPECT_THROW(json_ut::skriv(lag_resultat(), tmp / "finnes-ikke" / "resultat.json"), felles::Feil);
}

TEST(MaanedCsv, TrettenLinjerOgAvrunding) {
  test::TempKatalog tmp;
  auto r = lag_resultat();
  // January: 2.5 kWh of hot water in total and nothing else → "2" (tie to even).
  std::fill(r.timeserie.varmtvann.begin(), r.timeserie.varmtvann.end(), 0.0);
  // 2500 W over one hour is 2.5 kWh, all of it in January.
  r.timeserie.varmtvann[0] = 2500;
  // Every other series that feeds the monthly energy columns is zeroed, so January's sum column
  // equals the hot water alone; soltilskudd and the other series stay as they were.
  for (auto* s : {&r.timeserie.romoppvarming, &r.timeserie.ventilasjonsvarme, &r.timeserie.romkjoling,
                  &r.timeserie.ventilasjonskjoling, &r.timeserie.vifter, &r.timeserie.pumper,
                  &r.timeserie.belysning, &r.timeserie.utstyr})
    std::fill(s->begin(), s->end(), 0.0);
  csv_ut::maanedsverdier(r, tmp / "maaned.csv");
  const std::string tekst = test::les(tmp / "maaned.csv");
  EXPECT_EQ(tekst.back(), '\n');
  // Lines must end with a bare '\n'; a CR would also break the exact field comparisons below.
  EXPECT_EQ(tekst.find('\r'), std::string::npos);
  const auto l = linjer(tekst);
  // One header line plus one line per month.
  ASSERT_EQ(l.size(), 13u);
  EXPECT_EQ(l[0],
            "maaned,utetemperatur_C,romoppvarming_kWh,ventilasjonsvarme_kWh,varmtvann_kWh,"
            "kjoling_kWh,vifter_pumper_kWh,belysning_kWh,utstyr_kWh,sum_kWh");
  const auto jan = felter(l[1]);
  ASSERT_EQ(jan.size(), 10u);
  EXPECT_EQ(jan[0], "jan");
  EXPECT_EQ(jan[4], "2");
  EXPECT_EQ(jan[9], "2");
  EXPECT_EQ(felter(l[12])[0], "des");
  const auto m = r.sammendrag().maanedsverdier;
  // Temperature is compared through felles::fast with one decimal, so this test follows the shared
  // formatter and does not hard-code a rounding rule.
  EXPECT_EQ(jan[1], felles::fast(m.utetemperatur[0], 1));
}

// The sum column must be the rounded sum of the unrounded values, not a sum of the rounded fields:
// three values of 0.4 would print 0 each, yet the sum would be "1".
TEST(MaanedCsv, SumAvUavrundedeVerdier) {
  test::TempKatalog tmp;
  const auto r = lag_resultat();
  csv_ut::maanedsverdier(r, tmp / "maaned.csv");
  const auto l = linjer(test::les(tmp / "maaned.csv"));
  const auto m = r.sammendrag().maanedsverdier;
  for (std::size_t i = 0; i < 12; ++i) {
    const auto f = felter(l[i + 1]);
    ASSERT_EQ(f.size(), 10u);
    EXPECT_EQ(f[2], felles::fast(m.romoppvarming[i], 0));
    EXPECT_EQ(f[5], felles::fast(m.kjoling[i], 0));
    EXPECT_EQ(f[6], felles::fast(m.vifter_pumper[i], 0));
    const double sum = m.romoppvarming[i] + m.ventilasjonsvarme[i] + m.varmtvann[i] + m.kjoling[i] +
                       m.vifter_pumper[i] + m.belysning[i] + m.utstyr[i];
    EXPECT_EQ(f[9], felles::fast(sum, 0));
  }
}

TEST(TimeserieCsv, LinjerKolonnerOgMaaneder) {
  // Each pair gives zone names and the expected column count: 18 fixed columns plus one per zone.
  const std::pair<std::vector<std::string>, std::size_t> tilfeller[] = {
      {{}, 18}, {{"Garasje"}, 19}, {{"Kjeller øst", "Loft (kaldt)", "Kjeller ost"}, 21}};
  for (const auto& [soner, kolonner] : tilfeller) {
    test::TempKatalog tmp;
    const auto r = lag_resultat(soner);
    csv_ut::timeserie(r, tmp / "timeserie.csv");
    const std::string tekst = test::les(tmp / "timeserie.csv");
    EXPECT_EQ(tekst.back(), '\n');
    const auto l = linjer(tekst);
    // A header plus one line for each of the 8760 hours.
    ASSERT_EQ(l.size(), 8761u);
    for (const auto& linje : l) ASSERT_EQ(felter(linje).size(), kolonner) << linje;
    // Line index is hour + 1, so l[744] is hour 743, the last January hour (31 × 24 = 744 hours),
    // and l[745] is hour 744, the first hour of February.
    EXPECT_EQ(felter(l[744])[1], "jan");
    EXPECT_EQ(felter(l[745])[1], "feb");
    EXPECT_EQ(felter(l[8760])[0], "8759");
    EXPECT_EQ(felter(l[8760])[1], "des");
    if (kolonner == 21) {
      const auto h = felter(l[0]);
      // "Kjeller øst" and "Kjeller ost" map to the same header name, and both columns are
      // expected, so duplicate names are kept as they are.
      EXPECT_EQ(h[18], "t_kjeller_ost_C");
      // The space and each parenthesis become an underscore, giving the double and trailing
      // underscores.
      EXPECT_EQ(h[19], "t_loft__kaldt__C");
      EXPECT_EQ(h[20], "t_kjeller_ost_C");
    }
  }
}

TEST(TimeserieCsv, Tallformat) {
  test::TempKatalog tmp;
  const auto r = lag_resultat({"Garasje"});
  csv_ut::timeserie(r, tmp / "timeserie.csv");
  const auto l = linjer(test::les(tmp / "timeserie.csv"));
  EXPECT_EQ(l[0],
            "time,maaned,t_ute_C,t_inne_C,t_operativ_C,sol_horisontal_W_per_m2,soltilskudd_W,"
            "internlast_W,romoppvarming_W,ventilasjonsvarme_W,varmtvann_W,romkjoling_W,"
            "ventilasjonskjoling_W,vifter_W,pumper_W,belysning_W,utstyr_W,solceller_W,t_garasje_C");
  const auto t0 = felter(l[1]);
  // Column order follows the header above: 2 is t_ute, 3 t_inne, 10 varmtvann, 12
  // ventilasjonskjoling, 17 solceller and 18 the zone. Temperatures use two decimals and powers
  // one.
  EXPECT_EQ(t0[0], "0");
  EXPECT_EQ(t0[2], "-5.00");   // -5.005 lies just above the tie in binary
  EXPECT_EQ(t0[3], "20.12");   // 20.125 is exact: tie to even
  EXPECT_EQ(t0[12], "-0.0");   // -0.04 keeps its sign
  EXPECT_EQ(t0[10], "250.1");  // 250.05 lies just above the tie in binary
  EXPECT_EQ(t0[17], "0.0");    // no solar cells
  EXPECT_EQ(t0[18], "5.00");
}

TEST(TimeserieCsv, Solceller) {
  test::TempKatalog tmp;
  auto r = lag_resultat();
  r.solcelle.emplace();
  r.solcelle->timeverdier = serie(0, 10.05);
  csv_ut::timeserie(r, tmp / "timeserie.csv");
  const auto l = linjer(test::les(tmp / "timeserie.csv"));
  // l[2] is hour 1, where the sawtooth gives 10.05 W; comparing with fast(10.05, 1) uses the same
  // rounding as the writer for this binary-inexact value.
  EXPECT_EQ(felter(l[2])[17], felles::fast(10.05, 1));
}

TEST(TimeserieCsv, Sonenokkel) {
  // Cases show lowercasing of ASCII, space, parentheses and hyphen turned into underscores, æ, ø
  // and å replaced by a, o and a, other non-ASCII letters such as Ü passed through unchanged, and
  // an empty name staying empty.
  const std::pair<const char*, const char*> tilfeller[] = {
      {"Kjeller øst", "kjeller_ost"}, {"Loft (kaldt)", "loft__kaldt_"}, {"ÆØÅ", "aoa"},
      {"Bod-2", "bod_2"},             {"Über", "Über"},                 {"", ""}};
  for (const auto& [inn, ut] : tilfeller) EXPECT_EQ(csv_ut::filnavnvennlig(inn), ut);
}

TEST(TimeserieCsv, KatalogenFinnesIkke) {
  test::TempKatalog tmp;
  // Both CSV writers must throw felles::Feil, just as the JSON writer does, when the target
  // directory is missing.
  EXPECT_THROW(csv_ut::timeserie(lag_resultat(), tmp / "nei" / "timeserie.csv"), felles::Feil);
  EXPECT_THROW(csv_ut::maanedsverdier(lag_resultat(), tmp / "nei" / "maaned.csv"), felles::Feil);
}


// FNV-1a, 64 bits: a fingerprint of a file's bytes.
uint64_t fingeravtrykk(const std::string& tekst) {
  uint64_t h = 14695981039346656037ull;
  // XORs each byte into the hash and then multiplies; unsigned 64-bit arithmetic wraps modulo 2^64
  // by language rule, so the result is the same on every platform.
  for (const unsigned char c : tekst) h = (h ^ c) * 1099511628211ull;
  return h;
}

// The three files of an awkward result have exactly the bytes the earlier, plainer writers
// (a string per value through fmt) produced; the fingerprints and sizes were taken from them.
TEST(Utdata, SammeByteSomFoer) {
  test::TempKatalog tmp;
  // The second zone name holds a comma and double quotes, so the bytes that end up in the
  // timeseries header are pinned too.
  auto r = lag_resultat({"Kjeller øst", "Bod, \"nord\""});
  r.solcelle.emplace();
  // Hour 0 of the solar series is a tiny negative value that rounds to zero; later hours have many
  // significant digits.
  r.solcelle->timeverdier = serie(-1e-9, 1234.56789);
  // NaN, an infinity, a huge magnitude, a half-integer of large magnitude and a subnormal put the
  // non-finite and extreme formatting paths into the fingerprinted bytes.
  r.timeserie.t_ute[5] = std::numeric_limits<double>::quiet_NaN();
  r.timeserie.t_ute[6] = -std::numeric_limits<double>::infinity();
  r.timeserie.romoppvarming[7] = 1e300;
  r.timeserie.romoppvarming[8] = -4503599627370495.5;
  r.timeserie.soner[1][9] = 5e-324;
  json_ut::skriv(r, tmp / "resultat.json");
  csv_ut::maanedsverdier(r, tmp / "maaned.csv");
  csv_ut::timeserie(r, tmp / "timeserie.csv");
  const std::tuple<const char*, std::size_t, uint64_t> filer[] = {
      {"resultat.json", 4866, 0xe7d296f5846862feull},
      {"maaned.csv", 1172, 0xb964bf4a8aa43125ull},
      {"timeserie.csv", 955615, 0x06277bfafc6bb753ull}};
  for (const auto& [navn, storrelse, avtrykk] : filer) {
    const std::string tekst = test::les(tmp / navn);
    // The size check is reported separately, so a length change is told apart from a same-length
    // change in content, which only the fingerprint catches.
    EXPECT_EQ(tekst.size(), storrelse) << navn;
    EXPECT_EQ(fingeravtrykk(tekst), avtrykk) << navn;
  }
}

}  // namespace
}  // namespace lumo::rapport
