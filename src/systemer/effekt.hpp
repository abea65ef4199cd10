// The year's peak power demand and the text of an hour of the year.
#pragma once

#include <cstdint>
#include <string>

namespace lumo::motor {
struct Timeserie;
}

namespace lumo::systemer {

struct Systemoppsett;

// Peaks in W with the hour of the year (0 = 1 January 00:00–01:00) of each.
struct Effektbehov {
  double termisk_w = 0;
  uint32_t termisk_time = 0;
  double elspesifikk_w = 0;
  uint32_t elspesifikk_time = 0;
  double samlet_w = 0;
  uint32_t samlet_time = 0;
};

// Thermal demand (heating grossed up by the distribution and hot-water losses, plus
// cooling), electricity-specific demand and their sum; the earliest hour wins a tie.
Effektbehov effektbehov(const motor::Timeserie& serie, const Systemoppsett& oppsett);

// "1. jan kl. 00:00" for hour 0 of a 365-day year.
std::string beskriv_time(uint32_t time);

}  // namespace lumo::systemer
