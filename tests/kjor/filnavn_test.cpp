/*
 * Checks filnavnvennlig against a table: ASCII letters become lowercase, æ, ø and å become a, o
 * and a with their case kept, and other non-ASCII text passes through. Each inner space, hyphen or
 * slash becomes one hyphen, while punctuation and blanks at either end are dropped.
 */
#include <gtest/gtest.h>

#include "kjor/filnavn.hpp"

namespace lumo::kjor {
namespace {

TEST(Filnavnvennlig, Katalognavn) {
  const std::pair<const char*, const char*> tilfeller[] = {
      {"Bjørkås Barnehage!", "bjorkas-barnehage"},
      {"Åsen", "Asen"},
      {"  Hus  ", "hus"},
      {"ÆØÅ æøå", "AOA-aoa"},
      {"Villa -- Nord", "villa----nord"},
      {"Kontor 2B", "kontor-2b"},
      {"Ölfabrik Müller", "Ölfabrik-müller"},
      {"Sør/Nord", "sor-nord"},
      {"!!!", ""},
      {"", ""},
      {"Hus ²", "hus-²"},
  };
  for (const auto& [inn, ut] : tilfeller) EXPECT_EQ(filnavnvennlig(inn), ut) << inn;
}

}  // namespace
}  // namespace lumo::kjor
