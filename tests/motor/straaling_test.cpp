/*
 * Checks that innstraaling_plan yields, for each plane given as tilt and orientation, the same
 * hourly irradiance as klima::innstraaling_aar, for albedos 0.2, 0 and 0.7. Hours are compared
 * with exact equality, so any difference in evaluation order shows up.
 */
#include <gtest/gtest.h>

#include <vector>

#include "klima/sol.hpp"
#include "motor/modeller.hpp"
#include "motor/straaling.hpp"

namespace lumo::motor {
namespace {

// The simulation's irradiance must be bit for bit the climate module's, every hour.
TEST(Straaling, SammeSomKlimamodulen) {
  // Includes tilts past 90° (120, 180) and an orientation of 359.5 next to the wrap-around.
  const std::vector<Plan> plan = {{0, 0},   {90, 0},  {90, 90}, {90, 180}, {90, 270},
                                  {35, 135}, {180, 0}, {45, 359.5}, {120, 200}};
  for (double albedo : {0.2, 0.0, 0.7}) {
    const auto serier = innstraaling_plan(testmodell::vaer(), plan, albedo);
    ASSERT_EQ(serier.size(), plan.size());
    for (std::size_t p = 0; p < plan.size(); ++p) {
      const auto fasit =
          klima::innstraaling_aar(testmodell::vaer(), plan[p].helning, plan[p].orientering, albedo);
      std::size_t ulike = 0;
      for (std::size_t t = 0; t < 8760; ++t)
        if (serier[p][t] != fasit[t]) ++ulike;
      EXPECT_EQ(ulike, 0u) << "helning " << plan[p].helning << ", orientering "
                           << plan[p].orientering << ", albedo " << albedo;
    }
  }
}

}  // namespace
}  // namespace lumo::motor
