/*
 * Solves a dense n×n system in place by Gaussian elimination with row pivoting and back
 * substitution; los takes its matrix and right-hand side by value and hands them to los_her.
 */
#include "motor/lin.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "felles/feil.hpp"

namespace lumo::motor::lin {

void los_her(std::span<double> a, std::span<double> b) {
  const std::size_t n = b.size();
  // n is taken from b, so the matrix must hold exactly n·n values; for example, 3 unknowns need 9.
  if (a.size() != n * n)
    throw felles::Feil("lineært system med " + std::to_string(a.size()) +
                       " matriseverdier og " + std::to_string(n) + " ukjente");
  auto A = [&](std::size_t r, std::size_t c) -> double& { return a[r * n + c]; };

  for (std::size_t k = 0; k < n; ++k) {
    std::size_t pivot = k;
    double storst = std::abs(A(k, k));
    for (std::size_t r = k + 1; r < n; ++r) {
      const double v = std::abs(A(r, k));
      if (v > storst) {
        storst = v;
        pivot = r;
      }
    }
    // Rows above k are already fixed, so storst is the largest magnitude left in column k; below
    // 1e-14 the system counts as singular and the message names k.
    if (storst < 1e-14)
      throw felles::Feil("singulær matrise i timesberegningen (rad " + std::to_string(k) + ")");
    if (pivot != k) {
      for (std::size_t c = 0; c < n; ++c) std::swap(A(pivot, c), A(k, c));
      std::swap(b[pivot], b[k]);
    }
    for (std::size_t i = k + 1; i < n; ++i) {
      const double faktor = A(i, k) / A(k, k);
      // Rows with a zero below the pivot are skipped, so the sparse rows of the network cost
      // almost nothing.
      if (faktor == 0) continue;
      A(i, k) = 0;
      for (std::size_t c = k + 1; c < n; ++c) A(i, c) -= faktor * A(k, c);
      b[i] -= faktor * b[k];
    }
  }

  // Counts i from n−1 down to 0; the unsigned test i-- > 0 stops after 0 without wrapping.
  for (std::size_t i = n; i-- > 0;) {
    double sum = 0;
    for (std::size_t c = i + 1; c < n; ++c) sum += A(i, c) * b[c];
    b[i] = (b[i] - sum) / A(i, i);
  }
}

std::vector<double> los(std::vector<double> a, std::vector<double> b) {
  los_her(a, b);
  return b;
}

}  // namespace lumo::motor::lin
