// Every input the fuzzers ever crashed on (fuzz/funn/<harness>/) is replayed through the
// same harness body; each must now end normally or with an ordinary error.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "gbxml_bomber.hpp"
#include "hjelp.hpp"
#include "maal.hpp"

namespace lumo {
namespace {

TEST(FuzzRegresjon, KjenteFunnGaarIgjennom) {
  const std::map<std::string, std::function<void(std::string_view)>> maal = {
      {"bygning", fuzz::bygning}, {"tillegg", fuzz::tillegg},
      {"datafil", fuzz::datafil}, {"epw", fuzz::epw},
      {"regneark", fuzz::regneark}, {"gbxml", fuzz::gbxml}, {"ifc", fuzz::ifc}};
  const std::filesystem::path rot = LUMO_FUZZFUNN;
  std::size_t antall = 0;
  for (const auto& [navn, f] : maal) {
    if (!std::filesystem::exists(rot / navn)) continue;
    for (const auto& fil : std::filesystem::directory_iterator(rot / navn)) {
      SCOPED_TRACE(fil.path().string());
      f(test::les(fil.path()));
      ++antall;
    }
  }
  EXPECT_GT(antall, 0u);
}

// The gbXML resource bombs and misread numbers, generated rather than kept as files
// (the largest is hundreds of kB): each ends normally or with an ordinary error.
TEST(FuzzRegresjon, GenererteGbxmlBomber) {
  for (const auto& bombe : fuzz::gbxml_bomber::alle()) {
    SCOPED_TRACE(bombe.substr(0, 300));
    fuzz::gbxml(bombe);
  }
}

}  // namespace
}  // namespace lumo
