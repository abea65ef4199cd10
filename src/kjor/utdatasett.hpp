// One run's output files as a whole set. Each file is written under a temporary name in
// the output directory; only when all are written are they moved into place, so a failed
// run leaves the previous set untouched, never half of each. A lock on the directory
// keeps a second run from writing into it at the same time: it fails at once.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumo::kjor {

struct Utdatasett {
  // Takes the directory's lock (".lumo-laas"); fails with "utdatakatalogen {} brukes av
  // en annen lumo-kjøring …" when another run holds it.
  explicit Utdatasett(std::filesystem::path katalog);
  ~Utdatasett();  // removes temporaries not moved in, releases the lock
  Utdatasett(const Utdatasett&) = delete;
  Utdatasett& operator=(const Utdatasett&) = delete;

  // The temporary path to write the file `navn` to.
  std::filesystem::path sti(std::string_view navn);

  // Moves every file written into place and removes the output files of earlier runs that
  // this run did not write (such as timeserie.csv after --ingen-timeserie, or an old
  // rapport.pdf before the report is compiled anew).
  void flytt_inn();

  const std::filesystem::path& katalog() const { return katalog_; }

 private:
  std::filesystem::path katalog_;
  int laas_ = -1;
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> filer_;  // temp, final
};

// The names of the files `beregn` writes into its output directory.
bool er_utdatafil(std::string_view navn);

}  // namespace lumo::kjor
