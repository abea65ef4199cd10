#include "inndata/gbxml.hpp"

#include "felles/feil.hpp"

namespace lumo::inndata::gbxml {

Importert les(const std::filesystem::path& sti) { return fra_tekst(les_utf8(sti), standardnavn(sti)); }

Importert fra_tekst(std::string_view, const std::string&) {
  throw felles::Feil("import av gbXML er ikke ferdig ennå");
}

std::string lokalt_navn(std::string_view navn) {
  const auto kolon = navn.rfind(':');
  return std::string(kolon == std::string_view::npos ? navn : navn.substr(kolon + 1));
}

}  // namespace lumo::inndata::gbxml
