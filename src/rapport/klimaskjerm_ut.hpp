// The envelope at a glance: fig-klimaskjerm.svg, a compass rose of wall and window area
// per direction with bars for roof, floor and surfaces towards unheated zones, and the
// same summary as a short text table for `lumo import`.
#pragma once

#include <string>

#include "modell/kontroll/klimaskjerm.hpp"

namespace lumo::rapport::klimaskjerm_ut {

// The figure as one line of SVG text (760 × 330), true north up.
std::string svg(const modell::Klimaskjerm& k);

// The table: areas by direction and kind, heated area and volume, one line each.
std::string tekst(const modell::Klimaskjerm& k);

}  // namespace lumo::rapport::klimaskjerm_ut
