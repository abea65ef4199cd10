// The run's store of weather years: one read per file or municipality, shared between
// threads, bounded, and failures not kept.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "felles/feil.hpp"
#include "hjelp.hpp"
#include "kjor/kjor.hpp"
#include "klima/syntetisk.hpp"
#include "klima/tmy_hjelp.hpp"

namespace lumo::kjor {
namespace {

std::string syntetisk(const char* sted) {
  klima::SyntetiskSted s;
  s.sted = sted;
  return klima::syntetisk_epw(s);
}

TEST(Klimalager, EnFilLesesEnGangOgDelesMellomTraader) {
  test::TempKatalog tmp;
  test::skriv(tmp / "a.epw", syntetisk("A"));
  test::skriv(tmp / "b.epw", syntetisk("B"));
  Klimalager lager;
  const auto a = lager.epw(tmp / "a.epw");
  // Another spelling of the same path is the same file.
  EXPECT_EQ(lager.epw(tmp.sti / "." / "a.epw"), a);
  EXPECT_EQ(a->sted, "A");
  EXPECT_EQ(lager.epw(tmp / "b.epw")->sted, "B");

  std::vector<std::shared_ptr<const klima::Vaerdata>> sett(8);
  std::vector<std::thread> traader;
  for (std::size_t i = 0; i < sett.size(); ++i)
    traader.emplace_back([&, i] { sett[i] = lager.epw(tmp / (i % 2 ? "a.epw" : "b.epw")); });
  for (auto& t : traader) t.join();
  for (std::size_t i = 0; i < sett.size(); ++i) EXPECT_EQ(sett[i]->sted, i % 2 ? "A" : "B");
  EXPECT_EQ(sett[1], a);
  EXPECT_EQ(sett[0], sett[2]);
}

TEST(Klimalager, BegrensetAntallAarOgFeilHuskesIkke) {
  test::TempKatalog tmp;
  test::skriv(tmp / "a.epw", syntetisk("A"));
  test::skriv(tmp / "b.epw", syntetisk("B"));
  Klimalager lager(1);
  const auto a = lager.epw(tmp / "a.epw");
  lager.epw(tmp / "b.epw");
  // a was dropped from the store and is read anew, while the holder keeps its copy.
  const auto igjen = lager.epw(tmp / "a.epw");
  EXPECT_NE(igjen, a);
  EXPECT_EQ(a->temperatur, igjen->temperatur);

  EXPECT_THROW(lager.epw(tmp / "c.epw"), felles::Feil);
  test::skriv(tmp / "c.epw", syntetisk("C"));
  EXPECT_EQ(lager.epw(tmp / "c.epw")->sted, "C");
}

// Municipalities match by their place-name key, so "bergen" and "Bergen" are one year; the
// positions of the archive are read once and give the same answer as a scan of it.
TEST(Klimalager, KommunerFraArkivet) {
  const auto& a = test::test_arkiv();
  const char* gammel = std::getenv("LUMO_CACHE");
  const std::string tilbake = gammel ? gammel : "";
  ::setenv("LUMO_CACHE", a.katalog.c_str(), 1);
  Klimalager lager;
  const auto bergen = lager.kommune("Bergen");
  EXPECT_EQ(lager.kommune("bergen"), bergen);
  EXPECT_NE(lager.kommune("Oslo"), bergen);
  EXPECT_THROW(lager.kommune("Atlantis"), felles::Feil);
  const auto naer = lager.naermeste_kommune(60.0, 5.5);
  const auto skannet = klima::naermeste_kommune(a.arkiv, 60.0, 5.5);
  EXPECT_EQ(naer.kommune, skannet.kommune);
  EXPECT_EQ(naer.avstand_km, skannet.avstand_km);

  modell::Bygning b;
  b.klima.posisjon = std::array<double, 2>{60.0, 5.5};
  const Klimavalg valg = hent_klima(b, lager);
  EXPECT_EQ(valg.klimasted, "Bergen");
  EXPECT_EQ(valg.vaerdata, bergen);
  if (gammel)
    ::setenv("LUMO_CACHE", tilbake.c_str(), 1);
  else
    ::unsetenv("LUMO_CACHE");
}

}  // namespace
}  // namespace lumo::kjor
