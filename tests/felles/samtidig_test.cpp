#include <gtest/gtest.h>

#include <stdexcept>

#include "felles/samtidig.hpp"

namespace lumo::felles {
namespace {

// Results come in index order whatever the threads; a failed task's error comes in its
// turn, and leaving early skips the rest without hanging.
TEST(Samtidig, ResultaterIRekkefolgeOgFeilISinTur) {
  for (const unsigned traader : {1u, 2u, 8u}) {
    SCOPED_TRACE(traader);
    std::vector<std::function<int()>> oppgaver;
    for (int i = 0; i < 20; ++i)
      oppgaver.emplace_back([i] {
        if (i == 5) throw std::runtime_error("fem");
        return i * i;
      });
    Samtidig<int> s(std::move(oppgaver), traader);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(s.hent(static_cast<std::size_t>(i)), i * i);
    EXPECT_THROW(s.hent(5), std::runtime_error);
    EXPECT_EQ(s.hent(6), 36);
  }
}

}  // namespace
}  // namespace lumo::felles
