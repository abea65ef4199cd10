#include <gtest/gtest.h>

#include <vector>

#include "felles/feil.hpp"
#include "motor/lin.hpp"

namespace lumo::motor {
namespace {

std::string feilmelding(std::vector<double> a, std::vector<double> b) {
  try {
    lin::los(std::move(a), std::move(b));
  } catch (const felles::Feil& f) {
    return f.kjede.front();
  }
  return "ingen feil";
}

TEST(Lin, LoserMedRadbytte) {
  // The zero in the first pivot position forces a row swap.
  const auto x = lin::los({0, 2, 1,  //
                           1, 1, 1,  //
                           2, 1, 3},
                          {7, 6, 13});
  ASSERT_EQ(x.size(), 3u);
  EXPECT_NEAR(x[0], 1, 1e-14);
  EXPECT_NEAR(x[1], 2, 1e-14);
  EXPECT_NEAR(x[2], 3, 1e-14);
}

TEST(Lin, LikeStoreKandidaterGirForsteRad) {
  // |A[0][0]| = |A[1][0]|: without a swap the elimination is exact in these numbers.
  const auto x = lin::los({1, 1,  //
                           -1, 1},
                          {3, 1});
  EXPECT_EQ(x[0], 1.0);
  EXPECT_EQ(x[1], 2.0);
}

TEST(Lin, SingulaerMatriseNavngirRaden) {
  EXPECT_EQ(feilmelding({0, 0, 0, 1}, {1, 1}), "singulær matrise i timesberegningen (rad 0)");
  EXPECT_EQ(feilmelding({1, 0, 0, 0}, {1, 1}), "singulær matrise i timesberegningen (rad 1)");
  EXPECT_EQ(feilmelding({1, 2, 2, 4}, {1, 1}), "singulær matrise i timesberegningen (rad 1)");
  // A pivot just under the threshold counts as zero; one at it does not.
  EXPECT_EQ(feilmelding({9e-15, 0, 0, 1}, {1, 1}), "singulær matrise i timesberegningen (rad 0)");
  EXPECT_EQ(lin::los({1e-14, 0, 0, 1}, {1e-14, 1})[0], 1.0);
}

TEST(Lin, StorTridiagonalMotKjentLosning) {
  const std::size_t n = 40;
  std::vector<double> a(n * n, 0.0), x(n), b(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    x[i] = 0.5 * static_cast<double>(i) - 3;
    a[i * n + i] = 4;
    if (i > 0) a[i * n + i - 1] = -1;
    if (i + 1 < n) a[i * n + i + 1] = -1.5;
  }
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t c = 0; c < n; ++c) b[i] += a[i * n + c] * x[c];
  const auto losning = lin::los(a, b);
  for (std::size_t i = 0; i < n; ++i) EXPECT_NEAR(losning[i], x[i], 1e-12);
}

}  // namespace
}  // namespace lumo::motor
