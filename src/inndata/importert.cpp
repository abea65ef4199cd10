#include "inndata/importert.hpp"

#include <fmt/format.h>

#include "felles/feil.hpp"
#include "felles/fil.hpp"
#include "felles/tekst.hpp"

namespace lumo::inndata {

std::string standardnavn(const std::filesystem::path& sti) {
  std::string stamme = sti.stem().string();
  if (stamme.empty() || !felles::gyldig_utf8(stamme)) return "Bygning";
  return stamme;
}

std::string les_utf8(const std::filesystem::path& sti) {
  return felles::med_kontekst(fmt::format("leser {}", sti.string()), [&] {
    std::string tekst = felles::les_fil(sti);
    if (tekst.starts_with("\xEF\xBB\xBF")) tekst.erase(0, 3);
    if (!felles::gyldig_utf8(tekst)) throw felles::Feil("filen er ikke gyldig UTF-8");
    return tekst;
  });
}

}  // namespace lumo::inndata
