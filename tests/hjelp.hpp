// Shared test helpers: temporary directories and running the built program.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace lumo::test {

// A fresh directory under the system's temporary directory, removed on destruction.
struct TempKatalog {
  std::filesystem::path sti;
  TempKatalog();
  ~TempKatalog();
  TempKatalog(const TempKatalog&) = delete;
  TempKatalog& operator=(const TempKatalog&) = delete;
  std::filesystem::path operator/(const std::string& navn) const { return sti / navn; }
};

void skriv(const std::filesystem::path& sti, const std::string& innhold);
std::string les(const std::filesystem::path& sti);

struct Kjoring {
  int status = -1;
  std::string ut;    // standard output
  std::string feil;  // standard error
};

// Runs the built `lumo` with `argumenter`, in `katalog` when given, with extra
// environment variables set (an empty value unsets the variable).
Kjoring kjor_lumo(const std::vector<std::string>& argumenter,
                  const std::filesystem::path& katalog = {},
                  const std::map<std::string, std::string>& miljo = {});

// The shared data folder beside the project, or empty when it is absent.
std::filesystem::path delt_data();

}  // namespace lumo::test
