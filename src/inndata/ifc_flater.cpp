// Walls, slabs and roofs into envelope surfaces; windows and doors into openings.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <unordered_set>

#include "felles/tall.hpp"
#include "felles/tekst.hpp"
#include "inndata/ifc_intern.hpp"
#include "inndata/ifcgeom.hpp"

namespace lumo::inndata::ifc {

using modell::FlateType;
using modell::Mot;
using step::Entitet;
using step::Fil;

std::string grunnavn(std::string_view etikett) {
  const auto p = etikett.find(" #");
  return std::string(felles::trim(etikett.substr(0, p)));
}

std::optional<Plassering> global_plassering(const Fil& fil, uint64_t id, double skala) {
  const Entitet* start = fil.hent(id);
  if (!start) return std::nullopt;
  if (start->typ != "IFCLOCALPLACEMENT") return Plassering{};
  std::vector<const Entitet*> kjede{start};
  while (kjede.size() < 64) {
    const auto forelder = kjede.back()->ref(0);
    const Entitet* f = forelder ? fil.hent(*forelder) : nullptr;
    if (!f || f->typ != "IFCLOCALPLACEMENT") break;
    kjede.push_back(f);
  }
  Plassering p;
  for (auto it = kjede.rbegin(); it != kjede.rend(); ++it) {
    const Entitet& lp = **it;
    if (lp.antall() < 2) return std::nullopt;
    const auto akse_id = lp.ref(1);
    const Entitet* akse = akse_id ? fil.hent(*akse_id) : nullptr;
    if (!akse) return std::nullopt;
    double x = 0, y = 0, z = 0;
    if (const auto pid = akse->ref(0))
      if (const Entitet* pkt = fil.hent(*pid))
        if (const step::Liste* l = pkt->liste(0)) {
          const auto v = [&](std::size_t i) {
            return i < l->size() ? step::tall((*l)[i]).value_or(0) : 0.0;
          };
          x = v(0) * skala;
          y = v(1) * skala;
          z = v(2) * skala;
        }
    double dx = 1, dy = 0;
    if (akse->antall() >= 3)
      if (const auto rid = akse->ref(2))
        if (const Entitet* r = fil.hent(*rid))
          if (const step::Liste* l = r->liste(0); l && l->size() >= 2) {
            dx = step::tall((*l)[0]).value_or(1);
            dy = step::tall((*l)[1]).value_or(0);
          }
    p.z += z;
    p.x += p.c * x - p.s * y;
    p.y += p.s * x + p.c * y;
    const double nc = p.c * dx - p.s * dy, ns = p.s * dx + p.c * dy;
    const double l = std::max(std::hypot(nc, ns), 1e-12);
    p.c = nc / l;
    p.s = ns / l;
  }
  return p;
}

namespace {

enum class Slag { vegg, dekke, tak };

struct Del {
  std::optional<std::size_t> etasje;
  std::optional<double> u_verdi;
  std::optional<Plassering> plassering;
  std::optional<ifcgeom::Punkt> normal;
  std::string_view typ;
  Slag slag = Slag::vegg;
  std::string navn;  // label "{} #{}"
  uint64_t id = 0;
  double areal = 0;
  double hoyde = 0;
  std::optional<bool> ekstern;
  std::string forhaandstype;  // a slab's PredefinedType (ROOF, BASESLAB, FLOOR, …)
};

Slag slag_av(std::string_view typ) {
  if (typ == "IFCROOF") return Slag::tak;
  if (typ == "IFCSLAB" || typ == "IFCSLABSTANDARDCASE" || typ == "IFCSLABELEMENTEDCASE")
    return Slag::dekke;
  return Slag::vegg;
}

const char* const elementtyper[] = {"IFCWALL",     "IFCWALLSTANDARDCASE", "IFCWALLELEMENTEDCASE",
                                    "IFCCURTAINWALL", "IFCSLAB",          "IFCSLABSTANDARDCASE",
                                    "IFCSLABELEMENTEDCASE", "IFCROOF"};

std::string etikett(const Entitet& e, uint64_t id, const char* standard) {
  const std::string* navn = e.tekst_eller_enum(2);
  const bool har = navn && !felles::trim(*navn).empty();
  return fmt::format("{} #{}", har ? *navn : std::string(standard), id);
}

// Space boundaries say which side of an element faces out: any boundary typed EXTERNAL…
// makes the element external, only INTERNAL ones internal. Used where IsExternal is absent
// (ArchiCAD, for one, leaves it out).
std::unordered_map<uint64_t, bool> grenser_ut(const Fil& fil) {
  std::unordered_map<uint64_t, bool> ut;
  for (const char* typ : {"IFCRELSPACEBOUNDARY", "IFCRELSPACEBOUNDARY1STLEVEL", "IFCRELSPACEBOUNDARY2NDLEVEL"})
    for (const auto& [id, rel] : fil.av_type(typ)) {
      const auto del = rel->ref(5);
      const std::string* side = rel->tekst_eller_enum(8);
      if (!del || !side) continue;
      const bool ute = side->rfind("EXTERNAL", 0) == 0;
      if (!ute && *side != "INTERNAL") continue;
      auto [it, ny] = ut.emplace(*del, ute);
      if (!ny) it->second = it->second || ute;
    }
  return ut;
}

std::optional<bool> ekstern(const Tabeller& t, uint64_t id) {
  const step::Arg* a = egenskap_arg(t, id, "IsExternal");
  if (!a) return std::nullopt;
  if (const auto v = step::tall(*a)) return *v != 0;
  if (const std::string* s = step::tekst_eller_enum(*a))
    return *s == "T" || (s->size() == 4 && felles::lik_uten_ascii_storrelse(*s, "true"));
  return std::nullopt;
}

std::optional<double> u_verdi(const Tabeller& t, uint64_t id) {
  for (const char* navn : {"ThermalTransmittance", "UValue", "U-Value", "Varmegjennomgangskoeffisient"})
    if (const auto u = egenskap(t, id, navn)) {
      if (*u > 0 && *u < 20) return u;
      return std::nullopt;
    }
  return std::nullopt;
}

bool har(const std::string& tekst, std::initializer_list<const char*> ord) {
  return std::any_of(ord.begin(), ord.end(),
                     [&](const char* o) { return tekst.find(o) != std::string::npos; });
}

// A rounded key component; NaN and huge values kept comparable.
double rund(double v) {
  if (std::isnan(v)) return 1e300;
  return std::round(v);
}

using Nokkel = std::tuple<std::string, double, double, double, double>;

// The first IFCRELASSOCIATESMATERIAL naming each element: element → its material entity.
std::unordered_map<uint64_t, uint64_t> materialer(const Fil& fil) {
  std::unordered_map<uint64_t, uint64_t> ut;
  for (const auto& [id, rel] : fil.av_type("IFCRELASSOCIATESMATERIAL")) {
    if (rel->antall() < 6) continue;
    const auto mat = rel->ref(5);
    const step::Liste* l = rel->liste(4);
    if (!mat || !l) continue;
    for (const auto& a : *l)
      if (const auto eid = step::ref(a)) ut.emplace(*eid, *mat);
  }
  return ut;
}

std::optional<modell::Masseklasse> masseklasse(const std::vector<std::string>& navn) {
  if (navn.empty()) return std::nullopt;
  const std::string alle = felles::til_smaa(fmt::format("{}", fmt::join(navn, " ")));
  int tung = 0, lett = 0;
  for (const char* o : {"concrete", "betong", "brick", "tegl", "masonry", "mur", "stone", "stein", "screed"})
    tung += alle.find(o) != std::string::npos;
  for (const char* o : {"insulat", "isolasjon", "timber", "wood", "tre", "panel", "gypsum", "gips", "air"})
    lett += alle.find(o) != std::string::npos;
  if (tung == 0 && lett == 0) return std::nullopt;
  if (tung > lett) return modell::Masseklasse::tung;
  if (tung == lett) return modell::Masseklasse::middels;
  return modell::Masseklasse::lett;
}

const char* kompass(double orientering) {
  static const char* const ord[] = {"nord", "nordøst", "øst", "sørøst",
                                    "sør",  "sørvest", "vest", "nordvest"};
  const double r = std::round(orientering / 45);
  long long k = std::isfinite(r) ? static_cast<long long>(std::fmod(r, 8)) : 0;
  if (k < 0) k += 8;
  return ord[k];
}

long long oktant(double orientering) {
  const double r = std::round(orientering / 45);
  if (!std::isfinite(r)) return 0;
  long long k = static_cast<long long>(std::fmod(r, 8));
  return k < 0 ? k + 8 : k;
}

}  // namespace

void samle_materialnavn(const Fil& fil, const Entitet& e, std::vector<std::string>& navn,
                        int dybde) {
  if (dybde > 4) return;
  if (e.typ == "IFCMATERIAL") {
    if (const std::string* s = e.tekst_eller_enum(0)) navn.push_back(*s);
    return;
  }
  const auto folg = [&](const step::Arg& a) {
    if (const auto r = step::ref(a))
      if (const Entitet* x = fil.hent(*r)) samle_materialnavn(fil, *x, navn, dybde + 1);
  };
  for (const auto& a : e.argumenter) {
    if (const step::Liste* l = step::liste(a)) {
      for (const auto& b : *l) folg(b);
    } else {
      folg(a);
    }
  }
}

void slaa_sammen(std::vector<modell::Flate>& flater, std::vector<std::size_t>* opphav) {
  using K = std::tuple<std::string, double, long long, FlateType, Mot, modell::Masseplassering,
                       std::optional<modell::Masseklasse>>;
  const auto nokkel = [](const modell::Flate& f) {
    return K{grunnavn(f.navn), f.u_verdi ? rund(*f.u_verdi * 100) : -100.0, oktant(f.orientering),
             f.type, f.mot, f.masseplassering, f.masseklasse};
  };
  std::vector<modell::Flate> ut;
  std::map<K, std::size_t> sett;
  std::vector<std::size_t> maal(flater.size());
  for (std::size_t i = 0; i < flater.size(); ++i) {
    auto& f = flater[i];
    const K k = nokkel(f);
    const auto it = sett.find(k);
    if (it == sett.end()) {
      sett.emplace(k, ut.size());
      maal[i] = ut.size();
      ut.push_back(std::move(f));
      continue;
    }
    maal[i] = it->second;
    auto& m = ut[it->second];
    const double a = m.areal, b = f.areal, sum = a + b;
    double o1 = m.orientering, o2 = f.orientering;
    if (std::abs(o1 - o2) > 180) (o1 < o2 ? o1 : o2) += 360;
    if (sum > 0) {
      double o = (o1 * a + o2 * b) / sum;
      if (o >= 360) o -= 360;
      m.orientering = o;
      if (m.helning && f.helning) m.helning = (*m.helning * a + *f.helning * b) / sum;
    }
    m.areal = sum;
  }
  for (auto& f : ut) {
    f.navn = grunnavn(f.navn);
    f.orientering = std::round(f.orientering / 45) * 45;
    if (f.orientering >= 360) f.orientering -= 360;  // 360 is north, written as 0
    if (f.orientering == 0) f.orientering = 0;       // no "-0"
  }
  flater = std::move(ut);
  if (opphav) {
    for (auto& o : *opphav) o = o < maal.size() ? maal[o] : o;
  }
}

void unike_navn(std::vector<modell::Flate>& flater) {
  std::stable_sort(flater.begin(), flater.end(), [](const modell::Flate& a, const modell::Flate& b) {
    if (a.type != b.type) return a.type < b.type;
    if (a.navn != b.navn) return a.navn < b.navn;
    if (a.orientering != b.orientering) return a.orientering < b.orientering;
    return a.areal > b.areal;
  });
  for (auto& f : flater)
    if (f.type == FlateType::vegg) f.navn += fmt::format(", {}", kompass(f.orientering));
  std::map<std::string, int> antall;
  for (auto& f : flater) {
    const int n = ++antall[f.navn];
    if (n > 1) f.navn = fmt::format("{} ({})", f.navn, n);
  }
}

std::string utelatt_merknad(const std::vector<Utelatt>& u) {
  if (u.empty()) return {};
  struct Gruppe {
    std::string navn;
    std::size_t antall = 0;
    double areal = 0;
  };
  std::vector<Gruppe> grupper;
  std::map<std::string, std::size_t> pos;
  for (const auto& e : u) {
    const std::string n = grunnavn(e.navn);
    auto [it, ny] = pos.emplace(n, grupper.size());
    if (ny) grupper.push_back({n});
    grupper[it->second].antall++;
    grupper[it->second].areal += e.areal;
  }
  std::stable_sort(grupper.begin(), grupper.end(),
                   [](const Gruppe& a, const Gruppe& b) { return a.areal > b.areal; });
  std::vector<std::string> deler;
  for (std::size_t i = 0; i < grupper.size() && i < 10; ++i) {
    const auto& g = grupper[i];
    deler.push_back(g.antall > 1
                        ? fmt::format("{} ×{} ({} m²)", g.navn, g.antall, felles::fast(g.areal, 0))
                        : fmt::format("{} ({} m²)", g.navn, felles::fast(g.areal, 0)));
  }
  return fmt::format(
      "{} bygningsdeler er ikke regnet med i klimaskjermen, som innervegger og dekker inne i "
      "bygningen: {}{}.",
      u.size(), fmt::join(deler, ", "), grupper.size() > 10 ? " …" : "");
}

std::string mangler_u_merknad(const std::vector<std::string>& etiketter) {
  if (etiketter.empty()) return {};
  std::vector<std::pair<std::string, std::size_t>> grupper;
  std::map<std::string, std::size_t> pos;
  for (const auto& e : etiketter) {
    const std::string n = grunnavn(e);
    auto [it, ny] = pos.emplace(n, grupper.size());
    if (ny) grupper.emplace_back(n, 0);
    grupper[it->second].second++;
  }
  std::vector<std::string> deler;
  for (const auto& [n, k] : grupper) deler.push_back(fmt::format("{} ×{}", n, k));
  return fmt::format(
      "{} bygningsdeler mangler U-verdi i IFC-filen: {}. Legg inn U-verdier i modellen, eller la "
      "lumo bruke typiske verdier for byggeåret.",
      etiketter.size(), fmt::join(deler, ", "));
}

Klimaskjerm les_klimaskjerm(const Fil& fil, const Tabeller& t, const Kjellerinfo& k) {
  Klimaskjerm ut;
  ifcgeom::Geometri geometri(fil, t.skala);  // each item meshed once, the file's work capped

  // 2. Collecting the elements, in instance order.
  std::vector<std::pair<uint64_t, const Entitet*>> kilder;
  for (const char* typ : elementtyper) {
    auto v = fil.av_type(typ);
    kilder.insert(kilder.end(), v.begin(), v.end());
  }
  std::sort(kilder.begin(), kilder.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Del> deler;
  deler.reserve(kilder.size());
  std::unordered_map<uint64_t, std::size_t> del_pos;
  std::unordered_set<uint64_t> med_hovedflate;
  const auto grenser = grenser_ut(fil);
  // Panels of elements without a body of their own: a curtain wall (as Revit writes it) is
  // only its plates and members, and its glass is what the envelope needs.
  std::unordered_map<uint64_t, std::vector<uint64_t>> paneler;
  for (const auto& [id, rel] : fil.av_type("IFCRELAGGREGATES")) {
    const auto hel = rel->antall() > 5 ? rel->ref(4) : std::nullopt;
    const Entitet* he = hel ? fil.hent(*hel) : nullptr;
    const step::Liste* l = he && slag_av(he->typ) == Slag::vegg &&
                                   std::find(std::begin(elementtyper), std::end(elementtyper), he->typ) !=
                                       std::end(elementtyper)
                               ? rel->liste(5)
                               : nullptr;
    if (!l) continue;
    for (const auto& d : *l)
      if (const auto did = step::ref(d); did && fil.er(*did, "IFCPLATE")) paneler[*hel].push_back(*did);
  }
  // The panels' meshes moved into the element's own axes (placements turn about z only).
  const auto panelnett = [&](const std::vector<uint64_t>& ids, const std::optional<Plassering>& hel) {
    std::vector<ifcgeom::Nett> ut;
    const Plassering h = hel.value_or(Plassering{});
    for (uint64_t pid : ids) {
      const Entitet* pe = fil.hent(pid);
      if (!pe || pe->antall() < 7 || !pe->ref(6)) continue;
      std::optional<Plassering> pp;
      if (const auto r = pe->ref(5)) pp = global_plassering(fil, *r, t.skala);
      const Plassering p = pp.value_or(Plassering{});
      for (auto& nett : ifcgeom::netter_for_produkt(geometri, *pe->ref(6))) {
        for (auto& q : nett.punkter) {
          const double gx = p.c * q[0] - p.s * q[1] + (p.x - h.x) / t.skala;
          const double gy = p.s * q[0] + p.c * q[1] + (p.y - h.y) / t.skala;
          q = {h.c * gx + h.s * gy, -h.s * gx + h.c * gy, q[2] + (p.z - h.z) / t.skala};
        }
        ut.push_back(std::move(nett));
      }
    }
    return ut;
  };
  for (const auto& [id, e] : kilder) {
    Del d;
    d.id = id;
    d.typ = e->typ;
    d.slag = slag_av(e->typ);
    if (const auto it = t.del_etasje.find(id); it != t.del_etasje.end()) d.etasje = it->second;
    if (e->antall() >= 6)
      if (const auto p = e->ref(5)) d.plassering = global_plassering(fil, *p, t.skala);
    std::optional<ifcgeom::Hovedflate> h;
    h = ifcgeom::element_hovedflate(geometri, id);
    if (!h)
      if (const auto pn = paneler.find(id); pn != paneler.end())
        h = ifcgeom::samlet_hovedflate(panelnett(pn->second, d.plassering), t.skala);
    if (h) {
      d.normal = h->normal;
      d.areal = h->areal;
      med_hovedflate.insert(id);
    }
    d.hoyde = (d.plassering ? d.plassering->z : 0) + (h ? h->z_snitt : 0);
    d.navn = etikett(*e, id, d.slag == Slag::tak ? "Tak" : d.slag == Slag::dekke ? "Dekke" : "Vegg");
    d.ekstern = ekstern(t, id);
    if (!d.ekstern)
      if (const auto g = grenser.find(id); g != grenser.end()) d.ekstern = g->second;
    d.u_verdi = u_verdi(t, id);
    if (d.slag == Slag::dekke)
      if (const std::string* p = e->antall() >= 9 ? e->tekst_eller_enum(8) : nullptr)
        d.forhaandstype = *p;
    del_pos[id] = deler.size();
    deler.push_back(std::move(d));
  }

  // An element made of other elements (Revit's IfcRoof of slabs) is carried by its parts;
  // read as well, its own body would count the same roof twice.
  std::unordered_set<uint64_t> helheter;
  for (const auto& [id, rel] : fil.av_type("IFCRELAGGREGATES")) {
    const auto hel = rel->antall() > 5 ? rel->ref(4) : std::nullopt;
    const step::Liste* deler_l = hel && del_pos.count(*hel) ? rel->liste(5) : nullptr;
    if (!deler_l) continue;
    for (const auto& d : *deler_l)
      if (const auto did = step::ref(d); did && *did != *hel && del_pos.count(*did)) {
        helheter.insert(*hel);
        break;
      }
  }

  // 3. Duplicates: same name, position and area.
  std::unordered_map<uint64_t, uint64_t> duplikat_av;
  {
    std::map<Nokkel, std::vector<std::size_t>> grupper;
    for (std::size_t i = 0; i < deler.size(); ++i) {
      const Del& d = deler[i];
      if (!d.plassering) continue;
      grupper[{grunnavn(d.navn), rund(d.plassering->x * 50), rund(d.plassering->y * 50),
               rund(d.hoyde * 50), rund(d.areal * 100)}]
          .push_back(i);
    }
    for (const auto& [nokkel, medl] : grupper) {
      if (medl.size() < 2) continue;
      // A storey beats none; then the smaller height above its storey; then the lower number.
      const auto avvik = [&](const Del& d) { return std::abs(d.hoyde - t.etasjer[*d.etasje].hoyde); };
      const auto bedre = [&](const Del& a, const Del& b) {
        if (a.etasje.has_value() != b.etasje.has_value()) return a.etasje.has_value();
        if (a.etasje && avvik(a) != avvik(b)) return avvik(a) < avvik(b);
        return a.id < b.id;
      };
      std::size_t best = medl.front();
      for (std::size_t i : medl)
        if (bedre(deler[i], deler[best])) best = i;
      for (std::size_t i : medl)
        if (i != best) duplikat_av[deler[i].id] = deler[best].id;
    }
    ut.duplikater = duplikat_av.size();
  }

  // 4. Reference values.
  double cx = 0, cy = 0;
  {
    const auto er_vegg = [](const Del& d) { return d.slag == Slag::vegg; };
    std::size_t n = 0;
    for (const auto& d : deler)
      if (er_vegg(d) && d.plassering && d.ekstern == true) cx += d.plassering->x, cy += d.plassering->y, ++n;
    if (n == 0)
      for (const auto& d : deler)
        if (er_vegg(d) && d.plassering) cx += d.plassering->x, cy += d.plassering->y, ++n;
    if (n > 0) cx /= static_cast<double>(n), cy /= static_cast<double>(n);
  }
  double laveste = std::numeric_limits<double>::infinity();
  for (const auto& d : deler)
    if (d.slag != Slag::vegg) laveste = std::min(laveste, d.hoyde);

  const auto mat = materialer(fil);
  std::unordered_map<uint64_t, std::optional<modell::Masseklasse>> masse_cache;
  const auto masse_for = [&](uint64_t id) -> std::optional<modell::Masseklasse> {
    const auto it = mat.find(id);
    if (it == mat.end()) return std::nullopt;
    const auto c = masse_cache.find(it->second);
    if (c != masse_cache.end()) return c->second;
    std::vector<std::string> navn;
    if (const Entitet* m = fil.hent(it->second)) samle_materialnavn(fil, *m, navn, 0);
    return masse_cache[it->second] = masseklasse(navn);
  };

  std::unordered_map<uint64_t, double> vegg_orientering;
  std::unordered_map<uint64_t, std::size_t> flate_av;  // element → index in ut.hoved
  const std::optional<double> forste_hoyde =
      k.forste_over ? std::optional<double>(t.etasjer[*k.forste_over].hoyde) : std::nullopt;

  for (const Del& d : deler) {
    // 5. Orientation and tilt.
    double helning = d.slag == Slag::vegg ? 90 : 0, orientering = 0;
    if (d.normal) {
      double nx = (*d.normal)[0], ny = (*d.normal)[1], nz = (*d.normal)[2];
      const double c = d.plassering ? d.plassering->c : 1, s = d.plassering ? d.plassering->s : 0;
      double hx = c * nx - s * ny, hy = s * nx + c * ny;
      const double h = std::hypot(hx, hy);
      const bool vertikal = d.slag == Slag::vegg ? h > 0.2 : (h > 0.2 && std::abs(nz) <= 0.1);
      if (vertikal && d.plassering) {
        if ((d.plassering->x - cx) * hx + (d.plassering->y - cy) * hy < 0) hx = -hx, hy = -hy, nz = -nz;
      } else if (nz < 0) {
        hx = -hx, hy = -hy, nz = -nz;
      }
      helning = std::acos(std::clamp(nz, -1.0, 1.0)) * 180 / M_PI;
      // IFC's TrueNorth is the direction of geographic north in the model's axes, so the
      // compass azimuth is the model azimuth minus north's model azimuth.
      orientering = std::fmod(std::atan2(hx, hy) * 180 / M_PI - t.nord_vinkel, 360.0);
      if (orientering < 0) orientering += 360;
      if (orientering >= 360) orientering -= 360;
      if (std::isnan(orientering) || orientering == 0) orientering = 0;  // never "-0"
    }
    if (d.slag == Slag::vegg) vegg_orientering[d.id] = orientering;
    if (helheter.count(d.id)) continue;
    if (!(d.areal > 0.05)) {
      ++ut.uten_areal;
      if (!med_hovedflate.count(d.id))
        ut.uten_geometri.push_back(fmt::format("{} ({})", d.navn, ifcgeom::representasjonstype(fil, d.id)));
      continue;
    }
    if (duplikat_av.count(d.id)) continue;

    // 6. Classification.
    const std::string navn = felles::til_smaa(grunnavn(d.navn));
    const bool i_kjeller = k.kjeller_etasje && d.etasje == k.kjeller_etasje;
    std::optional<std::pair<FlateType, Mot>> klasse;
    std::optional<std::string> sone;
    if (d.slag == Slag::vegg) {
      if (d.ekstern == true) klasse = {{FlateType::vegg, Mot::ute}};
      else if (har(navn, {"kjellermur", "grunnmur", "ringmur", "såle", "sale", "fundament"}))
        klasse = {{FlateType::vegg, Mot::grunn}};
      else if (!d.ekstern && helning > 60) klasse = {{FlateType::vegg, Mot::ute}};
    } else if (d.slag == Slag::tak || d.forhaandstype == "ROOF" ||
               har(navn, {"tak", "roof", "loft"})) {
      // A slab typed ROOF is a roof whatever the model's language calls it.
      klasse = {{FlateType::tak, har(navn, {"loft"}) ? Mot::uoppvarmet : Mot::ute}};
    } else {
      if (d.ekstern == true) klasse = {{FlateType::gulv, Mot::ute}};
      else if (std::abs(d.hoyde - laveste) < 0.5 || d.forhaandstype == "BASESLAB")
        klasse = {{FlateType::gulv, Mot::grunn}};
      else if (har(navn, {"kjellergulv", "on grade", "på grunn", "paa grunn", "såle", "sale"}))
        klasse = {{FlateType::gulv, Mot::grunn}};
      else if (k.kjeller_etasje) {
        if (forste_hoyde && std::abs(d.hoyde - *forste_hoyde) < 0.6)
          klasse = {{FlateType::gulv, Mot::uoppvarmet}};
        else if (d.etasje && d.etasje == k.forste_over)
          klasse = {{FlateType::gulv, Mot::uoppvarmet}};
      }
      if (klasse && !i_kjeller && k.kjeller_etasje && forste_hoyde &&
          std::abs(d.hoyde - *forste_hoyde) < 0.6 && klasse->second != Mot::grunn) {
        klasse->second = Mot::uoppvarmet;
        sone = k.sonenavn;
      }
    }
    if (!klasse) {
      ut.utelatt.push_back({d.navn, d.areal, d.u_verdi});
      continue;
    }

    // 7–8. Mass class and surface.
    modell::Flate f;
    f.navn = d.navn;
    f.type = klasse->first;
    f.areal = d.areal;
    f.orientering = f.type == FlateType::vegg ? orientering : 0;
    f.helning = helning;
    f.u_verdi = d.u_verdi;
    f.mot = klasse->second;
    f.masseplassering = modell::Masseplassering::fordelt;
    f.masseklasse = masse_for(d.id);
    f.sone = sone;
    f.kommentar = d.etasje ? fmt::format("{}, importert fra IFC", t.etasjer[*d.etasje].navn)
                           : std::string("importert fra IFC");
    if (f.mot == Mot::grunn && i_kjeller) {
      f.over_terreng = k.fK;
      f.dybde = k.hB - k.fK;
    }
    if (!d.u_verdi) ut.mangler_u.push_back(d.navn);
    if (i_kjeller) {
      ut.kjeller.push_back(std::move(f));
    } else {
      flate_av[d.id] = ut.hoved.size();
      ut.hoved.push_back(std::move(f));
    }
  }

  // 9. Windows and doors.
  std::set<Nokkel> sette_aapninger;
  const auto les_aapning = [&](uint64_t id, const Entitet& e, bool dor) {
    const double h = e.antall() >= 9 ? e.tall(8).value_or(0) : 0;
    const double b = e.antall() >= 10 ? e.tall(9).value_or(0) : 0;
    double areal = b * t.skala * h * t.skala;
    if (const auto m = t.mengder.find(id); m != t.mengder.end()) {
      const double q = arealmengde(m->second);
      if (q > 0.05) areal = q;
    }
    if (!(areal > 0.05)) return;
    const auto& vertmap = dor ? t.dor_vert : t.vindu_vert;
    std::optional<uint64_t> vert;
    if (const auto it = vertmap.find(id); it != vertmap.end()) {
      vert = it->second;
      if (const auto du = duplikat_av.find(*vert); du != duplikat_av.end()) vert = du->second;
    }
    const std::string navn = etikett(e, id, dor ? "Dør" : "Vindu");
    const auto u = u_verdi(t, id);
    if (vert)
      if (const auto p = del_pos.find(*vert); p != del_pos.end() && deler[p->second].ekstern == false) {
        ut.utelatt.push_back({navn + " (i innervegg)", areal, u});
        return;
      }
    std::optional<Plassering> pl;
    if (e.antall() >= 6)
      if (const auto p = e.ref(5)) pl = global_plassering(fil, *p, t.skala);
    const Plassering null{0, 0, 0, 1, 0};
    const Plassering& pp = pl ? *pl : null;
    if (!sette_aapninger.insert({grunnavn(navn), rund(pp.x * 50), rund(pp.y * 50), rund(pp.z * 50),
                                 rund(areal * 100)})
             .second) {
      ++ut.duplikater;
      return;
    }
    modell::Vindu v;
    v.navn = navn;
    v.areal = areal;
    v.antall = 1;
    const auto o = vert ? vegg_orientering.find(*vert) : vegg_orientering.end();
    v.orientering = o != vegg_orientering.end() ? o->second : 0;
    v.helning = 90;
    v.u_verdi = u;
    if (!u) ut.mangler_u.push_back(navn);
    v.g_verdi = egenskap(t, id, "SolarHeatGainTransmittance");
    if (!v.g_verdi) v.g_verdi = egenskap(t, id, "SolarTransmittance");
    if (const auto g = egenskap(t, id, "GlazingAreaFraction")) v.karmandel = 1 - *g;
    v.dor = dor;
    v.kommentar = "importert fra IFC";
    ut.vinduer.push_back(std::move(v));
  };
  {
    std::vector<std::pair<uint64_t, const Entitet*>> v = fil.av_type("IFCWINDOW");
    const auto s = fil.av_type("IFCWINDOWSTANDARDCASE");
    v.insert(v.end(), s.begin(), s.end());
    std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [id, e] : v) les_aapning(id, *e, false);
    std::vector<std::pair<uint64_t, const Entitet*>> d = fil.av_type("IFCDOOR");
    const auto ds = fil.av_type("IFCDOORSTANDARDCASE");
    d.insert(d.end(), ds.begin(), ds.end());
    std::sort(d.begin(), d.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [id, e] : d) les_aapning(id, *e, true);
  }
  std::stable_sort(ut.vinduer.begin(), ut.vinduer.end(),
                   [](const modell::Vindu& a, const modell::Vindu& b) { return a.navn < b.navn; });

  // 8. Merging, keeping track of where each element's surface went.
  std::vector<std::size_t> opphav(ut.hoved.size());
  for (std::size_t i = 0; i < opphav.size(); ++i) opphav[i] = i;
  slaa_sammen(ut.hoved, &opphav);
  slaa_sammen(ut.kjeller);

  // 10. Opening area in host surfaces.
  std::vector<std::pair<uint64_t, uint64_t>> fyllinger(t.vindu_vert.begin(), t.vindu_vert.end());
  fyllinger.insert(fyllinger.end(), t.dor_vert.begin(), t.dor_vert.end());
  std::sort(fyllinger.begin(), fyllinger.end());
  std::unordered_map<uint64_t, double> aapningsareal;
  for (const auto& [fylling, vert] : fyllinger) {
    const Entitet* e = fil.hent(fylling);
    const double h = e && e->antall() >= 9 ? e->tall(8).value_or(0) : 0;
    const double b = e && e->antall() >= 10 ? e->tall(9).value_or(0) : 0;
    aapningsareal[vert] += b * h * t.skala * t.skala;
  }
  std::vector<std::pair<uint64_t, double>> verter(aapningsareal.begin(), aapningsareal.end());
  std::sort(verter.begin(), verter.end());
  for (const auto& [vert, sum] : verter) {
    const auto fi = flate_av.find(vert);
    if (fi == flate_av.end() || !med_hovedflate.count(vert)) continue;
    auto& f = ut.hoved[opphav[fi->second]];
    if (!(f.areal > 1.5 * sum)) continue;
    const double ny = std::max(0.0, f.areal - sum);
    if (ny > 0.05) {
      f.areal = ny;
      ++ut.trukket_fra;
    }
  }

  // 11. Unique names.
  unike_navn(ut.hoved);
  unike_navn(ut.kjeller);
  return ut;
}

}  // namespace lumo::inndata::ifc
