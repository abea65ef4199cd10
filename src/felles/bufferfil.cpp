#include "felles/bufferfil.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "felles/feil.hpp"
#include "felles/fil.hpp"

namespace lumo::felles {

Bufferfil::Bufferfil(std::filesystem::path maal) : maal_(std::move(maal)) {
  midlertidig_ = maal_.string() + ".tmp-XXXXXX";
  fd_ = ::mkstemp(midlertidig_.data());
  if (fd_ < 0) throw Feil(fmt::format("kan ikke opprette {}", midlertidig_), systemmelding(errno));
}

Bufferfil::~Bufferfil() {
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlink(midlertidig_.c_str());
  }
}

void Bufferfil::avbryt(int feilkode) {
  ::close(fd_);
  ::unlink(midlertidig_.c_str());
  fd_ = -1;
  throw Feil(fmt::format("skriver {}", maal_.string()), systemmelding(feilkode));
}

void Bufferfil::skriv_alt(std::string_view tekst) {
  const char* p = tekst.data();
  std::size_t igjen = tekst.size();
  while (igjen > 0) {
    const auto n = ::write(fd_, p, igjen);
    if (n < 0) {
      if (errno == EINTR) continue;
      avbryt(errno);
    }
    p += n;
    igjen -= static_cast<std::size_t>(n);
  }
}

void Bufferfil::tom() {
  skriv_alt({buffer_.data(), fylt_});
  fylt_ = 0;
}

void Bufferfil::skriv(std::string_view tekst) {
  if (tekst.size() >= buffer_.size()) {
    // Large pieces go straight to the file.
    tom();
    skriv_alt(tekst);
    return;
  }
  while (!tekst.empty()) {
    if (fylt_ == buffer_.size()) tom();
    const std::size_t n = std::min(tekst.size(), buffer_.size() - fylt_);
    std::memcpy(buffer_.data() + fylt_, tekst.data(), n);
    fylt_ += n;
    tekst.remove_prefix(n);
  }
}

void Bufferfil::fullfor() {
  tom();
  // No fsync: it waits for the disk, often tens of milliseconds per file when the disk
  // is busy, and the rename below already keeps a failed run from replacing a good file
  // (ext4 and btrfs also write out a file renamed over another before the rename).
  // mkstemp creates the file private to the user; give it the usual permissions.
  const mode_t maske = ::umask(0);
  ::umask(maske);
  ::fchmod(fd_, 0666 & ~maske);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 || std::rename(midlertidig_.c_str(), maal_.c_str()) != 0) {
    const int kode = errno;
    ::unlink(midlertidig_.c_str());
    throw Feil(fmt::format("skriver {}", maal_.string()), systemmelding(kode));
  }
}

}  // namespace lumo::felles
