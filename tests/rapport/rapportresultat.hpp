// A small, complete hand-made result for the report writers' tests.
#pragma once

#include "kjor/resultat.hpp"

namespace lumo::test {

// Grade C of "Småhus", 150 m² heated BRA, two walls, a roof, a floor on the ground and
// 30 m² of windows and doors, one unheated zone, two heat sources and 8760 hours.
kjor::Resultat rapportresultat();

}  // namespace lumo::test
