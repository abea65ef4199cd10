// Dense linear solver of the hourly network.
#pragma once

#include <span>
#include <vector>

namespace lumo::motor::lin {

// Gaussian elimination with partial pivoting (first row on ties) and back substitution.
// `a` is n×n row-major, `b` has n values. Fails with
// "singulær matrise i timesberegningen (rad K)" when the largest pivot candidate of
// column K is below 1e-14.
std::vector<double> los(std::vector<double> a, std::vector<double> b);

// The same in place: `a` is overwritten, the solution replaces `b`.
void los_her(std::span<double> a, std::span<double> b);

}  // namespace lumo::motor::lin
