// A made-up but physically plausible weather year in EPW form.
//
// SYNTHETIC DATA, for tests and demonstrations only: the values are generated from
// smooth seasonal and daily cycles with deterministic pseudo-random weather on top.
// They describe no real place and must not be used for energy calculations that
// anyone relies on. The text says so in its COMMENTS lines.
#pragma once

#include <cstdint>
#include <string>

namespace lumo::klima {

struct SyntetiskSted {
  std::string sted = "Syntetisk";
  std::string land = "NOR";
  double breddegrad = 59.91;
  double lengdegrad = 10.75;
  double tidssone = 1;
  double hoyde = 10;
  double temperaturforskyvning = 0;  // °C added to every hour (0 gives Oslo-like temperatures)
  double solfaktor = 1;              // scales the clear-sky share of the radiation (≤ 1 gives duller weather)
  std::uint64_t fro = 0;             // seed; 0: derived from `sted`, so each place gets its own weather
  bool crlf = true;                  // CRLF line ends, as in the published Norwegian TMY files
};

// The whole EPW text: LOCATION, the seven header lines and 8760 records of 35 fields.
// The same input gives the same bytes on every run.
std::string syntetisk_epw(const SyntetiskSted& sted);

}  // namespace lumo::klima
