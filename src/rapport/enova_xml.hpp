// enova-2014.xml: the main alternative's key inputs and results in the element tree
// that Enova's energy-labelling system reads.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "kjor/resultat.hpp"

namespace lumo::rapport::enova_xml {

// The whole document, one element per line, two spaces per level, ending in a line feed.
std::string kilde(const kjor::Resultat& resultat);

// Writes `kilde` to `sti`; the file is replaced only once the whole text is written.
// Errors carry the file system's message.
void skriv(const kjor::Resultat& resultat, const std::filesystem::path& sti);

// Element content: "&", "<", ">" and the double quote as entities, in that order.
std::string esc(std::string_view tekst);

}  // namespace lumo::rapport::enova_xml
