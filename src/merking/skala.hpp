// The energy grade: a value placed on the category's area-corrected scale.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/datakilde.hpp"

namespace lumo::merking {

struct Energikarakter {
  std::string bokstav;              // "A" … "G"
  double spesifikk_vektet = 0;      // kWh/(m²·år)
  std::vector<double> grenser;      // the six adjusted limits A–F
  std::string kategorinavn;
  double korreksjonsareal = 0;      // m², as given
  std::optional<double> til_neste;  // absent for "A"
};

Energikarakter karakter(const data::SkalaKategori& skala, double spesifikk_vektet,
                        double korreksjonsareal);

}  // namespace lumo::merking
