#include "felles/fil.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "felles/bufferfil.hpp"
#include "felles/feil.hpp"

namespace lumo::felles {

std::string systemmelding(int feilkode) {
  return fmt::format("{} (os error {})", std::strerror(feilkode), feilkode);
}

std::string les_fil(const std::filesystem::path& sti) {
  std::FILE* f = std::fopen(sti.c_str(), "rb");
  if (!f) throw Feil(systemmelding(errno));
  // A regular file is read in one piece into a string of its size; whatever the size
  // turns out to be, reading goes on to the end.
  std::string innhold;
  struct stat st {};
  if (::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    innhold.resize(static_cast<std::size_t>(st.st_size));
    innhold.resize(std::fread(innhold.data(), 1, innhold.size(), f));
  }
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
  Bufferfil fil(sti);
  fil.skriv(innhold);
  fil.fullfor();
}

}  // namespace lumo::felles
