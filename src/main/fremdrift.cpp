#include "main/fremdrift.hpp"

#include <fmt/format.h>

#include <cmath>
#include <ostream>

namespace lumo::main {

namespace {

std::string varighet(double sekunder) {
  const auto s = static_cast<long>(std::lround(sekunder));
  if (s < 1) return "under 1 s";
  if (s < 60) return fmt::format("{} s", s);
  if (s < 3600) return fmt::format("{} min {} s", s / 60, s % 60);
  return fmt::format("{} t {} min", s / 3600, s % 3600 / 60);
}

}  // namespace

Fremdrift::Fremdrift(std::ostream& ut, std::size_t totalt, bool aktiv)
    : ut_(ut), totalt_(totalt), aktiv_(aktiv), start_(std::chrono::steady_clock::now()) {}

void Fremdrift::ett_til() {
  ++ferdige_;
  if (!aktiv_) return;
  const auto naa = std::chrono::steady_clock::now();
  if (ferdige_ < totalt_ && vist_ && naa - sist_tegnet_ < std::chrono::milliseconds(100)) return;
  tegn();
}

void Fremdrift::melding(std::string_view tekst) {
  visk();
  ut_ << tekst;
  if (aktiv_ && ferdige_ > 0) tegn();
  ut_.flush();
}

void Fremdrift::avslutt() {
  visk();
  ut_.flush();
}

void Fremdrift::tegn() {
  sist_tegnet_ = std::chrono::steady_clock::now();
  const double sekunder = std::chrono::duration<double>(sist_tegnet_ - start_).count();
  std::string linje = fmt::format("\r  {}/{} bygninger", ferdige_, totalt_);
  if (sekunder > 0 && ferdige_ > 0) {
    const double per_sekund = static_cast<double>(ferdige_) / sekunder;
    linje += fmt::format("  {:.0f} per minutt", per_sekund * 60);
    if (ferdige_ < totalt_)
      linje += fmt::format("  ca. {} igjen", varighet(static_cast<double>(totalt_ - ferdige_) / per_sekund));
  }
  linje += "\x1b[K";  // the rest of an earlier, longer line
  ut_ << linje;
  ut_.flush();
  vist_ = true;
}

void Fremdrift::visk() {
  if (!vist_) return;
  ut_ << "\r\x1b[K";
  vist_ = false;
}

}  // namespace lumo::main
