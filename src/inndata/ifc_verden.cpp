// Geometry in the building's frame: an element's full placement (tilted axes included)
// and its body meshes moved there, in metres, for the rays that decide what is outside.
#include <cmath>

#include "inndata/ifc_intern.hpp"

namespace lumo::inndata::ifc {

using step::Entitet;
using step::Fil;

namespace {

using Punkt = std::array<double, 3>;

// Reads up to three components and scales the vector to unit length. For example, (0, 0, 2)
// becomes (0, 0, 1). A missing list, a zero length or a non-finite length gives the default
// instead.
Punkt retning(const Fil& fil, std::optional<uint64_t> id, const Punkt& standard) {
  const Entitet* d = id ? fil.hent(*id) : nullptr;
  const step::Liste* l = d ? d->liste(0) : nullptr;
  if (!l) return standard;
  Punkt r{0, 0, 0};
  for (std::size_t i = 0; i < 3 && i < l->size(); ++i) r[i] = step::tall((*l)[i]).value_or(0);
  const double len = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
  if (!(len > 1e-12) || !std::isfinite(len)) return standard;
  return {r[0] / len, r[1] / len, r[2] / len};
}

// One IfcAxis2Placement3D or 2D as a matrix; the location in metres.
std::optional<Matrise> akseplassering(const Fil& fil, uint64_t id, double skala) {
  const Entitet* a = fil.hent(id);
  if (!a) return std::nullopt;
  Matrise m;
  if (const auto pid = a->ref(0))
    if (const Entitet* p = fil.hent(*pid))
      if (const step::Liste* l = p->liste(0))
        for (std::size_t i = 0; i < 3 && i < l->size(); ++i) {
          const double v = step::tall((*l)[i]).value_or(0) * skala;
          m.t[i] = std::isfinite(v) ? v : 0;
        }
  // A 2D placement keeps z vertical and reads its x axis from argument 1; a 3D placement reads z
  // from argument 1 and x from argument 2.
  const bool todim = a->typ == "IFCAXIS2PLACEMENT2D";
  const Punkt z = todim ? Punkt{0, 0, 1} : retning(fil, a->antall() >= 2 ? a->ref(1) : std::nullopt, {0, 0, 1});
  Punkt x = retning(fil, a->antall() >= (todim ? 2u : 3u) ? a->ref(todim ? 1 : 2) : std::nullopt, {1, 0, 0});
  // Removes the part of r along z and normalises the rest. A result shorter than 1e-9 means r is
  // parallel to z and has no usable direction.
  const auto vinkelrett = [&](Punkt r) -> std::optional<Punkt> {
    const double d = r[0] * z[0] + r[1] * z[1] + r[2] * z[2];
    r = {r[0] - d * z[0], r[1] - d * z[1], r[2] - d * z[2]};
    const double len = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    if (!(len > 1e-9)) return std::nullopt;
    return Punkt{r[0] / len, r[1] / len, r[2] / len};
  };
  auto xr = vinkelrett(x);
  // When the given x is parallel to z, world X is tried, then world Y; one of the two is never
  // parallel to a unit z.
  if (!xr) xr = vinkelrett({1, 0, 0});
  if (!xr) xr = vinkelrett({0, 1, 0});
  x = *xr;
  // y = z × x completes a right-handed frame. For example, z (0, 0, 1) and x (1, 1, 0), normalised
  // to (0.707, 0.707, 0), give y (−0.707, 0.707, 0).
  const Punkt y{z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
  for (int r = 0; r < 3; ++r) {
    // The axes are stored as the columns of the row-major rotation.
    m.r[r * 3 + 0] = x[r];
    m.r[r * 3 + 1] = y[r];
    m.r[r * 3 + 2] = z[r];
  }
  return m;
}

}  // namespace

// Composes two placements: the result applies b first, then a, and b's translation is rotated by a
// before a's own translation is added.
Matrise gang(const Matrise& a, const Matrise& b) {
  Matrise m;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j)
      m.r[i * 3 + j] = a.r[i * 3] * b.r[j] + a.r[i * 3 + 1] * b.r[3 + j] + a.r[i * 3 + 2] * b.r[6 + j];
    m.t[i] = a.r[i * 3] * b.t[0] + a.r[i * 3 + 1] * b.t[1] + a.r[i * 3 + 2] * b.t[2] + a.t[i];
  }
  return m;
}

std::array<double, 3> bruk(const Matrise& m, const std::array<double, 3>& p) {
  return {m.r[0] * p[0] + m.r[1] * p[1] + m.r[2] * p[2] + m.t[0],
          m.r[3] * p[0] + m.r[4] * p[1] + m.r[5] * p[2] + m.t[1],
          m.r[6] * p[0] + m.r[7] * p[1] + m.r[8] * p[2] + m.t[2]};
}

std::optional<Matrise> verdensplassering(const Fil& fil, uint64_t id, double skala) {
  const Entitet* start = fil.hent(id);
  if (!start) return std::nullopt;
  // A placement of any other type yields a default Matrise rather than failing.
  if (start->typ != "IFCLOCALPLACEMENT") return Matrise{};
  std::vector<const Entitet*> kjede{start};
  // The chain follows each parent reference (argument 0) while the parent is a local placement,
  // and stops after 64 entries.
  while (kjede.size() < 64) {
    const auto forelder = kjede.back()->ref(0);
    const Entitet* f = forelder ? fil.hent(*forelder) : nullptr;
    if (!f || f->typ != "IFCLOCALPLACEMENT") break;
    kjede.push_back(f);
  }
  Matrise m;
  // The chain is walked from the outermost placement inwards, so each local frame is nested inside
  // its parent's. If any level's axis placement cannot be read, the whole placement fails.
  for (auto it = kjede.rbegin(); it != kjede.rend(); ++it) {
    const auto akse = (*it)->antall() >= 2 ? (*it)->ref(1) : std::nullopt;
    const auto lokal = akse ? akseplassering(fil, *akse, skala) : std::nullopt;
    if (!lokal) return std::nullopt;
    m = gang(m, *lokal);
  }
  return m;
}

std::vector<ifcgeom::Nett> verdensnett(const Fil& fil, const Entitet& produkt, double skala) {
  std::vector<ifcgeom::Nett> netter;
  if (produkt.antall() < 7) return netter;
  const auto form = produkt.ref(6);
  if (!form) return netter;
  netter = ifcgeom::netter_for_produkt(fil, *form);
  if (netter.empty()) return netter;
  std::optional<Matrise> m;
  if (const auto p = produkt.ref(5)) m = verdensplassering(fil, *p, skala);
  // A placement that cannot be resolved leaves the meshes under a default Matrise instead of
  // dropping them.
  const Matrise mm = m.value_or(Matrise{});
  for (auto& n : netter)
    for (auto& q : n.punkter) q = bruk(mm, {q[0] * skala, q[1] * skala, q[2] * skala});
  return netter;
}

}  // namespace lumo::inndata::ifc
