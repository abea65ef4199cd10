// The progress line of a run over many buildings, on a terminal.
#pragma once

#include <chrono>
#include <cstddef>
#include <iosfwd>
#include <string_view>

namespace lumo::main {

// "  12/1000 bygninger  6100 per minutt  ca. 10 s igjen", redrawn in place at most ten
// times a second. When inactive (standard error is not a terminal) it draws nothing and
// messages pass straight through. Not thread-safe: the caller serialises the calls.
struct Fremdrift {
  Fremdrift(std::ostream& ut, std::size_t totalt, bool aktiv);

  // One more building is done.
  void ett_til();
  // Writes a message of whole lines above the progress line.
  void melding(std::string_view tekst);
  // Removes the progress line.
  void avslutt();

 private:
  std::ostream& ut_;
  std::size_t totalt_, ferdige_ = 0;
  bool aktiv_;
  bool vist_ = false;
  std::chrono::steady_clock::time_point start_, sist_tegnet_;

  void tegn();
  void visk();
};

}  // namespace lumo::main
