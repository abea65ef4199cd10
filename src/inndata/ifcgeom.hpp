// The little geometry the IFC import needs: the length unit, triangle meshes of an
// element's body, and the element's main face (one side's area, normal, height, extent).
//
// Not a geometry kernel: of the transformations inside a representation only an
// extrusion's own position and its rectangle profile's are applied (not a mapped item's),
// Boolean results keep their first operand, and unknown items give no geometry.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "inndata/step.hpp"

namespace lumo::inndata::ifcgeom {

using Punkt = std::array<double, 3>;

struct Hovedflate {
  double u_min = 0, u_max = 0;  // m, extent along the face's first in-plane axis
  double v_min = 0, v_max = 0;  // m, along the second
  double areal = 0;             // m², one side
  Punkt normal{0, 0, 1};        // unit normal, sign as found
  double z_snitt = 0;           // m, mean z of the mesh points
};

// One triangle mesh in model length units, in the representation item's coordinates.
struct Nett {
  std::vector<Punkt> punkter;
  std::vector<std::array<std::size_t, 3>> trekanter;  // may point outside `punkter`

  std::optional<Hovedflate> hovedflate(double skala) const;
};

// Metres per model length unit (the project's SI length unit with its prefix, or its
// conversion-based unit such as the foot), else 1.
double lengdeenhet(const step::Fil& fil);

// One mesh per item of the product shape's "Body" representations.
std::vector<Nett> netter_for_produkt(const step::Fil& fil, uint64_t produktform);

// Reads one representation item into `nett`; nothing beyond depth 8.
void les_element(const step::Fil& fil, uint64_t id, Nett& nett, int dybde);
void les_trekantnett(const step::Fil& fil, const step::Entitet& e, Nett& nett);
void les_polygonnett(const step::Fil& fil, const step::Entitet& e, Nett& nett);
void les_skall(const step::Fil& fil, uint64_t id, Nett& nett);
void les_ekstrudering(const step::Fil& fil, const step::Entitet& e, Nett& nett);
std::vector<std::array<double, 2>> profilpunkter(const step::Fil& fil, uint64_t profil);
std::vector<Punkt> punktliste(const step::Fil& fil, uint64_t id);

// The main face of a whole element: layers lying over larger parallel layers dropped.
std::optional<Hovedflate> samlet_hovedflate(const std::vector<Nett>& netter, double skala);

}  // namespace lumo::inndata::ifcgeom
