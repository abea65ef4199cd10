#include "felles/fil.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "felles/feil.hpp"

namespace lumo::felles {

std::string systemmelding(int feilkode) {
  return fmt::format("{} (os error {})", std::strerror(feilkode), feilkode);
}

std::string les_fil(const std::filesystem::path& sti) {
  std::FILE* f = std::fopen(sti.c_str(), "rb");
  if (!f) throw Feil(systemmelding(errno));
  std::string innhold;
  char buf[1 << 16];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) innhold.append(buf, n);
  const bool feilet = std::ferror(f);
  const int kode = errno;
  std::fclose(f);
  if (feilet) throw Feil(systemmelding(kode == 0 ? EIO : kode));
  return innhold;
}

void skriv_fil_atomisk(const std::filesystem::path& sti, std::string_view innhold) {
  auto mal = sti.string() + ".tmp-XXXXXX";
  const int fd = ::mkstemp(mal.data());
  if (fd < 0) throw Feil(systemmelding(errno));
  auto avbryt = [&](int kode) {
    ::close(fd);
    ::unlink(mal.c_str());
    throw Feil(systemmelding(kode));
  };
  const char* p = innhold.data();
  std::size_t igjen = innhold.size();
  while (igjen > 0) {
    const auto n = ::write(fd, p, igjen);
    if (n < 0) {
      if (errno == EINTR) continue;
      avbryt(errno);
    }
    p += n;
    igjen -= static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) avbryt(errno);
  const mode_t maske = ::umask(0);
  ::umask(maske);
  ::fchmod(fd, 0666 & ~maske);
  if (::close(fd) != 0) {
    const int kode = errno;
    ::unlink(mal.c_str());
    throw Feil(systemmelding(kode));
  }
  if (std::rename(mal.c_str(), sti.c_str()) != 0) {
    const int kode = errno;
    ::unlink(mal.c_str());
    throw Feil(systemmelding(kode));
  }
}

}  // namespace lumo::felles
