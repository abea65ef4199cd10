#include <gtest/gtest.h>

#include "systemer/effekt.hpp"

namespace lumo::systemer {
namespace {

TEST(BeskrivTime, Datotekster) {
  const std::vector<std::pair<uint32_t, std::string>> tilfeller = {
      {0, "1. jan kl. 00:00"},    {743, "31. jan kl. 23:00"}, {744, "1. feb kl. 00:00"},
      {1415, "28. feb kl. 23:00"}, {1416, "1. mar kl. 00:00"}, {4357, "1. jul kl. 13:00"},
      {8016, "1. des kl. 00:00"}, {8759, "31. des kl. 23:00"}};
  for (const auto& [time, tekst] : tilfeller) EXPECT_EQ(beskriv_time(time), tekst) << time;
}

}  // namespace
}  // namespace lumo::systemer
