#include "hjelp.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace lumo::test {

TempKatalog::TempKatalog() {
  std::random_device rd;
  sti = std::filesystem::temp_directory_path() / ("lumo-test-" + std::to_string(rd()) + "-" + std::to_string(::getpid()));
  std::filesystem::create_directories(sti);
}

TempKatalog::~TempKatalog() {
  std::error_code ec;
  std::filesystem::remove_all(sti, ec);
}

void skriv(const std::filesystem::path& sti, const std::string& innhold) {
  if (sti.has_parent_path()) std::filesystem::create_directories(sti.parent_path());
  std::ofstream f(sti, std::ios::binary);
  f << innhold;
  if (!f) throw std::runtime_error("kan ikke skrive " + sti.string());
}

std::string les(const std::filesystem::path& sti) {
  std::ifstream f(sti, std::ios::binary);
  if (!f) throw std::runtime_error("kan ikke lese " + sti.string());
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

Kjoring kjor_lumo(const std::vector<std::string>& argumenter, const std::filesystem::path& katalog,
                  const std::map<std::string, std::string>& miljo) {
  TempKatalog tmp;
  const auto ut_fil = tmp / "ut", feil_fil = tmp / "feil";
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int ut = ::open(ut_fil.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int feil = ::open(feil_fil.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int inn = ::open("/dev/null", O_RDONLY);
    ::dup2(ut, 1);
    ::dup2(feil, 2);
    ::dup2(inn, 0);
    if (!katalog.empty() && ::chdir(katalog.c_str()) != 0) ::_exit(127);
    for (const auto& [k, v] : miljo) {
      if (v.empty())
        ::unsetenv(k.c_str());
      else
        ::setenv(k.c_str(), v.c_str(), 1);
    }
    std::vector<char*> argv;
    std::string program = LUMO_PROGRAM;
    argv.push_back(program.data());
    std::vector<std::string> kopi = argumenter;
    for (auto& a : kopi) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  Kjoring k;
  k.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  k.ut = les(ut_fil);
  k.feil = les(feil_fil);
  return k;
}

std::filesystem::path delt_data() {
  const std::filesystem::path p = LUMO_DELT_DATA;
  std::error_code ec;
  if (std::filesystem::is_directory(p, ec)) return p;
  return {};
}

}  // namespace lumo::test
