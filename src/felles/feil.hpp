// The one error type: a chain of context messages, outermost first.
#pragma once

#include <exception>
#include <string>
#include <vector>

namespace lumo::felles {

struct Feil : std::exception {
  std::vector<std::string> kjede;  // outermost first; never empty

  explicit Feil(std::string melding);
  Feil(std::string kontekst, std::string aarsak);
  explicit Feil(std::vector<std::string> kjede);
  const char* what() const noexcept override { return kjede.front().c_str(); }
};

// Call inside a catch block: rethrows the exception being handled as a Feil with
// `kontekst` added on top. Other std::exception types become the innermost cause.
[[noreturn]] void med_kontekst(std::string kontekst);

// Runs `f` and adds `kontekst` to any error it throws.
template <class F>
decltype(auto) med_kontekst(std::string kontekst, F&& f) {
  try {
    return f();
  } catch (...) {
    med_kontekst(std::move(kontekst));
  }
}

// The text the entry point prints for a failed command, ending in a newline:
// "Error: …", and when there are causes an empty line, "Caused by:" and the causes.
std::string feilrapport(const Feil& feil);

}  // namespace lumo::felles
