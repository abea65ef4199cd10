#include "felles/prosess.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "felles/feil.hpp"
#include "felles/fil.hpp"

extern char** environ;

namespace lumo::felles {

namespace {

// The two ends of a pipe, closed on destruction.
struct Ror {
  int les = -1, skriv = -1;
  Ror() {
    int fd[2];
    if (::pipe2(fd, O_CLOEXEC) != 0) throw Feil(systemmelding(errno));
    les = fd[0];
    skriv = fd[1];
  }
  ~Ror() {
    lukk(les);
    lukk(skriv);
  }
  Ror(const Ror&) = delete;
  Ror& operator=(const Ror&) = delete;
  static void lukk(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

// Reads both pipes until the program has closed them, so neither can fill up and stall it.
void les_begge(Ror& ut, Ror& feil, std::string& ut_tekst, std::string& feil_tekst) {
  char buf[8192];
  while (ut.les >= 0 || feil.les >= 0) {
    pollfd fds[2] = {{ut.les, POLLIN, 0}, {feil.les, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      Ror& ror = i == 0 ? ut : feil;
      const ssize_t n = ::read(ror.les, buf, sizeof buf);
      if (n > 0)
        (i == 0 ? ut_tekst : feil_tekst).append(buf, static_cast<std::size_t>(n));
      else if (n == 0 || errno != EINTR)
        Ror::lukk(ror.les);
    }
  }
}

}  // namespace

Prosessresultat kjor_prosess(const std::string& program, const std::vector<std::string>& argumenter) {
  Ror ut, feil;
  posix_spawn_file_actions_t handlinger;
  posix_spawn_file_actions_init(&handlinger);
  posix_spawn_file_actions_addopen(&handlinger, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&handlinger, ut.skriv, 1);
  posix_spawn_file_actions_adddup2(&handlinger, feil.skriv, 2);

  std::vector<std::string> kopi;
  kopi.reserve(argumenter.size() + 1);
  kopi.push_back(program);
  kopi.insert(kopi.end(), argumenter.begin(), argumenter.end());
  std::vector<char*> argv;
  for (auto& a : kopi) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int start = ::posix_spawnp(&pid, program.c_str(), &handlinger, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&handlinger);
  if (start != 0) throw Feil(systemmelding(start));
  Ror::lukk(ut.skriv);
  Ror::lukk(feil.skriv);

  Prosessresultat r;
  les_begge(ut, feil, r.ut, r.feil);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
  r.vellykket = r.status == 0;
  return r;
}

}  // namespace lumo::felles
