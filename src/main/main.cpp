#include <csignal>

#include "main/program.hpp"

int main(int argc, char** argv) {
  // A file-size limit (ulimit -f) would kill the process in the middle of a write; ignored,
  // the write fails with EFBIG and is reported like a full disk, leaving earlier files whole.
  std::signal(SIGXFSZ, SIG_IGN);
  return lumo::main::kjor(argc, argv);
}
