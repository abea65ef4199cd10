// Weather years read during a run, kept so that the buildings sharing a weather file or a
// municipality read it once.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "klima/epw.hpp"
#include "klima/tmy.hpp"

namespace lumo::kjor {

// Several threads may use one store at once: each year is read by the first thread that
// needs it while the others wanting the same year wait for it, and different years are
// read side by side. The `plasser` most recently used years are kept (about 0.5 MB each),
// so a run over buildings all over the country stays within bounded memory. A read that
// fails keeps nothing and is tried again by the next building.
struct Klimalager {
  explicit Klimalager(std::size_t plasser = 64);
  ~Klimalager();
  Klimalager(const Klimalager&) = delete;
  Klimalager& operator=(const Klimalager&) = delete;

  // An EPW file, as `klima::Vaerdata::fra_fil` reads it.
  std::shared_ptr<const klima::Vaerdata> epw(const std::filesystem::path& sti);
  // A municipality of the climate archive, as `klima::for_kommune` finds it.
  std::shared_ptr<const klima::Vaerdata> kommune(std::string_view navn);
  // The municipality nearest a position, as `klima::naermeste_kommune` finds it; the
  // archive's positions are read once.
  klima::NaermesteKommune naermeste_kommune(double breddegrad, double lengdegrad);

 private:
  struct Indre;
  std::unique_ptr<Indre> indre_;
};

}  // namespace lumo::kjor
