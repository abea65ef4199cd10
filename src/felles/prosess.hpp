// Running an external program to its end.
#pragma once

#include <string>
#include <vector>

namespace lumo::felles {

struct Prosessresultat {
  bool vellykket = false;  // ended normally with exit status 0
  int status = -1;         // exit status; -1 when ended by a signal
  std::string ut;          // everything written to standard output
  std::string feil;        // everything written to standard error
};

// Runs `program`, looked up on the search path, with `argumenter`, in the current working
// directory and environment, and waits for it. Standard input is empty. When the program
// cannot be started, throws Feil with the system's message.
Prosessresultat kjor_prosess(const std::string& program, const std::vector<std::string>& argumenter);

}  // namespace lumo::felles
