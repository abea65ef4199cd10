// Test archives laid out like the published TMY archive, and a tiny local HTTP server.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace lumo::test {

struct ZipOppforing {
  std::string navn;      // raw bytes as stored
  std::string innhold;   // empty with a name ending in "/" for a folder
  bool utf8 = true;      // false: the name is stored without the UTF-8 flag (e.g. Latin-1 bytes)
  bool lagret = false;   // stored uncompressed
};

void lag_zip(const std::filesystem::path& sti, const std::vector<ZipOppforing>& oppforinger);

// A valid ZIP archive of exactly `storrelse` bytes (one stored entry of filler).
std::string zip_med_storrelse(std::size_t storrelse);

// A hand-made EPW year with round numbers: month m (0 = January) at m − 2 °C all month,
// global radiation 100 Wh/m² in four hours of every day.
std::string enkel_epw(const std::string& sted, double bredde, double lengde, double hoyde);

// Places and the archive built from them once per test run (in a temporary directory):
//   EPW-TMYNO/ (folder), TMYNO_Oslo_CERRA_1991-2020.txt (not an EPW),
//   EPW-TMYNO/TMYNO_Oslo_CERRA_1991-2020.epw, TMYNO_Bergen_… (enkel_epw),
//   TMYNO_Herøy_…, TMYNO_Tromsø_… (Latin-1 LOCATION line), TMYNO_Vard<F8>_… (Latin-1 name,
//   ignored), TMYNO_Skadet_… (100 hours only), LESMEG.txt.
struct TestArkiv {
  std::filesystem::path katalog;   // use as LUMO_CACHE
  std::filesystem::path arkiv;     // katalog / EPW-TMYNO_CERRA_1991-2020.zip
};
const TestArkiv& test_arkiv();

inline constexpr double bergen_bredde = 60.39126, bergen_lengde = 5.32417;
inline constexpr double tromso_bredde = 69.6489, tromso_lengde = 18.95508;

// Serves each connection on 127.0.0.1 with one canned response, then closes it.
struct Tjener {
  int port = 0;
  explicit Tjener(std::string svar);
  ~Tjener();
  Tjener(const Tjener&) = delete;
  Tjener& operator=(const Tjener&) = delete;
  std::string adresse() const;

 private:
  int lytter_ = -1;
  std::string svar_;
  std::atomic<bool> stopp_{false};
  std::thread traad_;
};

// An HTTP/1.1 response with the body and a matching Content-Length.
std::string http_svar(int status, const std::string& kropp);

// A port on 127.0.0.1 where nothing listens.
int lukket_port();

}  // namespace lumo::test
