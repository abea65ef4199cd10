// Damaged input must give a description or an error chain, never a crash or another
// kind of exception.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "felles/feil.hpp"
#include "hjelp.hpp"
#include "inndata/toml_inn.hpp"
#include "modell/toml_bygning.hpp"

namespace lumo::modell {
namespace {

const std::string full = test::les(std::string(LUMO_TESTDATA) + "/modell/full.toml");

// Decodes; what decodes must also write and read back unchanged.
void prov(const std::string& tekst, int& lest, int& avvist) {
  Bygning b;
  try {
    b = bygning_fra_tekst(tekst);
  } catch (const felles::Feil& f) {
    ASSERT_FALSE(f.kjede.empty());
    ASSERT_FALSE(f.kjede.back().empty());
    ++avvist;
    return;
  }
  ++lest;
  const std::string skrevet = skriv_toml(b);
  ASSERT_EQ(skriv_toml(bygning_fra_tekst(skrevet)), skrevet) << tekst;
}

std::string skad(std::string s, std::mt19937& rng) {
  static const std::string tegn = "[]{}\"'=\n.,#*\\ 0123456789aeE+-_\t\xc3\xff";
  const int antall = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < antall && !s.empty(); ++i) {
    const std::size_t pos = rng() % s.size();
    const char c = tegn[rng() % tegn.size()];
    switch (rng() % 3) {
      case 0: s[pos] = c; break;
      case 1: s.insert(s.begin() + static_cast<std::ptrdiff_t>(pos), c); break;
      default: s.erase(pos, 1 + rng() % 8);
    }
  }
  return s;
}

TEST(BygningFuzz, AvkortetTekst) {
  int lest = 0, avvist = 0;
  for (std::size_t n = 0; n <= full.size(); n += 3) {
    prov(full.substr(0, n), lest, avvist);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(lest, 0);
  EXPECT_GT(avvist, 0);
}

TEST(BygningFuzz, ForvrengtTekst) {
  std::mt19937 rng(20260101);
  int lest = 0, avvist = 0;
  for (int i = 0; i < 3000; ++i) {
    prov(skad(full, rng), lest, avvist);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(lest, 0);
  EXPECT_GT(avvist, 0);
}

TEST(BygningFuzz, ForvrengteTilleggOgScenarioer) {
  const Bygning b = bygning_fra_tekst(full);
  std::mt19937 rng(7);
  const std::string tillegg = R"(
[bygning]
adresse = "Gata 2"
[[flate]]
navn = "Yttervegg*"
u_verdi = 0.18
[[flate]]
navn = "Kjellervegg"
slett = true
[[vindu]]
navn = "V9"
areal = 2
[[oppvarming.kilde]]
type = "vedovn"
andel_rom = 0.3
)";
  for (int i = 0; i < 2000; ++i) {
    toml::table endring;
    try {
      endring = toml::parse(skad(tillegg, rng));
    } catch (const toml::parse_error&) {
      continue;
    }
    try {
      inndata::flett_tillegg(b, endring);
      Scenario s{"S", std::nullopt, endring};
      inndata::slaa_sammen_scenario(b, s);
    } catch (const felles::Feil&) {
    }
    const auto [d, n] = inndata::differanse(til_tre(b), endring);
    ASSERT_TRUE(inndata::like_verdier(toml::parse(skriv_tre(d)), d)) << skriv_tre(d);
    ASSERT_TRUE(inndata::like_verdier(toml::parse(skriv_tre(endring)), endring));
  }
}

}  // namespace
}  // namespace lumo::modell
