#include <gtest/gtest.h>

#include <cmath>

#include "data/datakilde.hpp"
#include "felles/feil.hpp"
#include "merking/skala.hpp"

namespace lumo::merking {
namespace {

const data::SkalaKategori& kategori(data::Kategori k) {
  static const auto skala = data::Datakilde{}.skala();
  return skala.for_kategori(k);
}

TEST(Karakter, RegneeksempletForSmaahus) {
  const auto k = karakter(kategori(data::Kategori::Smaahus), 120.0, 160.0);
  EXPECT_EQ(k.bokstav, "C");
  EXPECT_EQ(k.grenser, (std::vector<double>{90, 105, 170.625, 235.625, 301.25, 365}));
  EXPECT_DOUBLE_EQ(*k.til_neste, 15.0);
  EXPECT_EQ(k.kategorinavn, "Småhus");
  EXPECT_EQ(k.korreksjonsareal, 160.0);
}

TEST(Karakter, GrenserErInklusiveMedToleranse) {
  struct Tilfelle {
    double verdi;
    const char* bokstav;
  };
  const auto& s = kategori(data::Kategori::Kontorbygg);  // 75, 90, 140, 190, 235, 285
  const Tilfelle tilfeller[] = {
      {75.0, "A"},       {75.0 + 1e-10, "A"}, {75.0 + 1e-8, "B"}, {285.0, "F"},
      {285.0 + 1e-8, "G"}, {0.0, "A"},         {-12.0, "A"},
  };
  for (const auto& t : tilfeller) EXPECT_EQ(karakter(s, t.verdi, 500).bokstav, t.bokstav) << t.verdi;
}

TEST(Karakter, AvstandTilNesteKarakter) {
  const auto& s = kategori(data::Kategori::Kontorbygg);
  EXPECT_FALSE(karakter(s, 10, 100).til_neste.has_value());
  EXPECT_DOUBLE_EQ(*karakter(s, 300, 100).til_neste, 15.0);  // G measured from F
  EXPECT_DOUBLE_EQ(*karakter(s, 100, 100).til_neste, 10.0);  // C measured from B
}

TEST(Karakter, ArealkorreksjonBareMedKonstanterOgPositivtAreal) {
  const auto uten = karakter(kategori(data::Kategori::Kontorbygg), 100, 50);
  EXPECT_EQ(uten.grenser, (std::vector<double>{75, 90, 140, 190, 235, 285}));
  EXPECT_EQ(uten.korreksjonsareal, 50);
  const auto null_areal = karakter(kategori(data::Kategori::Smaahus), 100, 0);
  EXPECT_EQ(null_areal.grenser, (std::vector<double>{85, 95, 155, 210, 265, 315}));
  const auto negativt = karakter(kategori(data::Kategori::Smaahus), 100, -10);
  EXPECT_EQ(negativt.grenser, null_areal.grenser);
}

TEST(Karakter, ManglendeKategoriISkalaen) {
  data::Skala tom;
  try {
    tom.for_kategori(data::Kategori::Sykehus);
    FAIL();
  } catch (const felles::Feil& f) {
    EXPECT_EQ(f.kjede.front(), "karakterskala mangler for sykehus");
  }
}

TEST(Karakter, UvanligLangeListerLesesAldriForbi) {
  const data::SkalaKategori skala{"X", {10, 20, 30, 40, 50, 60, 70, 80}, std::vector<double>{100}};
  const auto k = karakter(skala, 1000, 10);
  EXPECT_EQ(k.grenser, (std::vector<double>{20, 20, 30, 40, 50, 60}));
  EXPECT_EQ(k.bokstav, "G");
  EXPECT_EQ(*k.til_neste, 940);
}

}  // namespace
}  // namespace lumo::merking
