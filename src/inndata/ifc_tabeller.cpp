// The IFC import's working tables: properties, quantities, openings and storeys, each
// built in one pass over its relationship entities.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "felles/tekst.hpp"
#include "inndata/ifc_intern.hpp"
#include "inndata/ifcgeom.hpp"

namespace lumo::inndata::ifc {

using step::Entitet;
using step::Fil;

namespace {

// Returns the first usable representation context's true-north direction as an angle in degrees,
// measured from +Y towards +X through atan2(x, y); the constant converts radians to degrees. For
// example, direction (1, 0) gives 90 and (0, 1) gives 0. A missing x counts as 0 and a missing y
// as 1. Contexts with fewer than six arguments or without a two-value direction are skipped, and
// the result is 0 when none qualifies.
double sann_nord(const Fil& fil) {
  for (const auto& [id, e] : fil.av_type("IFCGEOMETRICREPRESENTATIONCONTEXT")) {
    if (e->antall() < 6) continue;
    const auto r = e->ref(5);
    const Entitet* retning = r ? fil.hent(*r) : nullptr;
    const step::Liste* l = retning ? retning->liste(0) : nullptr;
    if (!l || l->size() < 2) continue;
    const double x = step::tall((*l)[0]).value_or(0);
    const double y = step::tall((*l)[1]).value_or(1);
    return std::atan2(x, y) * 57.29577951308232;
  }
  return 0;
}

// The single values of one property set, read once however many objects share it.
const Egenskapsmap* egenskapssett(const Fil& fil, Tabeller& t, uint64_t sid, const Entitet& s) {
  // try_emplace makes the set's id the cache key, so only the first call fills the map. Later
  // calls return the same address, which objects then share.
  const auto [it, ny] = t.sett.try_emplace(sid);
  if (ny)
    if (const step::Liste* props = s.liste(4))
      for (const auto& p : *props) {
        const auto pid = step::ref(p);
        const Entitet* pe = pid ? fil.hent(*pid) : nullptr;
        if (!pe || pe->typ != "IFCPROPERTYSINGLEVALUE" || pe->antall() <= 2) continue;
        // The map keeps the address of the value argument inside the entity, not a copy, so the
        // file's entities must stay alive while the tables are used.
        if (const std::string* navn = pe->tekst_eller_enum(0)) it->second.sett(*navn, &pe->argumenter[2]);
      }
  return &it->second;
}

// Property sets and quantity sets arrive through the same relation: argument 4 lists the objects
// and argument 5 names the set. Each object collects pointers to its sets in the order the
// relations are visited.
void les_egenskaper(const Fil& fil, Tabeller& t) {
  for (const auto& [id, rel] : fil.av_type("IFCRELDEFINESBYPROPERTIES")) {
    if (rel->antall() <= 4) continue;
    const step::Liste* objekter = rel->liste(4);
    const auto sid = rel->ref(5);
    const Entitet* s = sid ? fil.hent(*sid) : nullptr;
    if (!s || !objekter) continue;
    if (s->typ == "IFCPROPERTYSET") {
      const Egenskapsmap* sett = egenskapssett(fil, t, *sid, *s);
      for (const auto& o : *objekter)
        if (const auto oid = step::ref(o)) t.egenskaper[*oid].push_back(sett);
    } else if (s->typ == "IFCELEMENTQUANTITY" && s->antall() > 5) {
      // Quantity sets are cached by id like property sets. The entry is created even when it ends
      // up empty.
      const auto [it, ny] = t.mengdesett.try_emplace(*sid);
      if (ny)
        if (const step::Liste* mengder = s->liste(5))
          for (const auto& q : *mengder) {
            const auto qid = step::ref(q);
            const Entitet* qe = qid ? fil.hent(*qid) : nullptr;
            if (!qe || qe->antall() <= 3) continue;
            const std::string* navn = qe->tekst_eller_enum(0);
            const auto v = qe->tall(3);
            if (navn && v) it->second.verdier.sett(*navn, *v);
          }
      // The largest value whose name, passed through til_smaa, contains "area" is computed once,
      // when the set is first read. arealmengde falls back on it when an object has a single set.
      if (ny)
        for (const auto& [n, v] : it->second.verdier)
          if (felles::til_smaa(n).find("area") != std::string::npos)
            it->second.storste_areal = std::max(it->second.storste_areal, v);
      // A set with no readable quantities is cached but never attached to an object, so the
      // object's list holds only sets that have values.
      if (it->second.verdier.empty()) continue;
      for (const auto& o : *objekter)
        if (const auto oid = step::ref(o)) t.mengder[*oid].sett.push_back(&it->second);
    }
  }
  // A type object's own property sets (HasPropertySets, where IFC keeps them) count as its
  // properties, after those related to it explicitly; its objects read them through it,
  // for the names they do not have themselves.
  for (const auto& [id, rel] : fil.av_type("IFCRELDEFINESBYTYPE")) {
    // Argument 5 is the type object and argument 4 its objects. emplace keeps the first type seen
    // for an object, so a later relation does not replace it.
    const auto typ = rel->antall() > 5 ? rel->ref(5) : std::nullopt;
    if (!typ) continue;
    if (const step::Liste* objekter = rel->liste(4))
      for (const auto& o : *objekter)
        if (const auto oid = step::ref(o)) t.typ_av.emplace(*oid, *typ);
    const Entitet* te = fil.hent(*typ);
    const step::Liste* settene = te && te->antall() > 5 ? te->liste(5) : nullptr;
    // The type's own sets are read only once, however many relations name the type. Its objects
    // above are still mapped on every visit.
    if (!settene || t.typesett.count(*typ)) continue;
    // The entry is created before the loop, so a type whose list holds no IfcPropertySet still
    // counts as read, with an empty vector.
    auto& egne = t.typesett[*typ];
    for (const auto& sa : *settene) {
      const auto sid = step::ref(sa);
      const Entitet* s = sid ? fil.hent(*sid) : nullptr;
      if (s && s->typ == "IFCPROPERTYSET") egne.push_back(egenskapssett(fil, t, *sid, *s));
    }
  }
}

bool er_vindu(std::string_view typ) { return typ == "IFCWINDOW" || typ == "IFCWINDOWSTANDARDCASE"; }
bool er_dor(std::string_view typ) { return typ == "IFCDOOR" || typ == "IFCDOORSTANDARDCASE"; }

// The opening-to-host map must be complete before the fill relations are read, because each filler
// is found only through its opening.
void les_aapninger(const Fil& fil, Tabeller& t) {
  std::unordered_map<uint64_t, uint64_t> aapning_vert;
  for (const auto& [id, rel] : fil.av_type("IFCRELVOIDSELEMENT")) {
    if (rel->antall() <= 4) continue;
    const auto vert = rel->ref(4), aapning = rel->ref(5);
    // For each opening, the last void relation that names it decides its host.
    if (vert && aapning) aapning_vert[*aapning] = *vert;
  }
  for (const auto& [id, rel] : fil.av_type("IFCRELFILLSELEMENT")) {
    const auto aapning = rel->ref(4), fylling = rel->ref(5);
    if (!aapning || !fylling) continue;
    const auto it = aapning_vert.find(*aapning);
    const Entitet* f = fil.hent(*fylling);
    if (it == aapning_vert.end() || !f) continue;
    // Doors and windows are mapped straight to the element that holds their opening. Fillers of
    // any other type are dropped.
    if (er_dor(f->typ)) t.dor_vert[*fylling] = it->second;
    else if (er_vindu(f->typ)) t.vindu_vert[*fylling] = it->second;
  }
}

void les_etasjer(const Fil& fil, Tabeller& t) {
  for (const auto& [id, e] : fil.av_type("IFCBUILDINGSTOREY")) {
    Etasje et;
    et.id = id;
    const std::string* navn = e->tekst_eller_enum(2);
    et.navn = navn && !navn->empty() ? *navn : "etasje";
    // The elevation is argument 9, multiplied by the file's length scale. This is why
    // bygg_tabeller sets skala before calling this function. A missing elevation gives 0.
    et.hoyde = (e->antall() >= 10 ? e->tall(9).value_or(0) : 0) * t.skala;
    const std::string smaa = felles::til_smaa(et.navn);
    // A storey counts as a basement if it lies more than 0.5 below zero, or if its name matches
    // one of the listed words after til_smaa.
    et.kjeller = et.hoyde < -0.5 || smaa.find("kjeller") != std::string::npos ||
                 smaa.find("basement") != std::string::npos ||
                 smaa.find("souterreng") != std::string::npos ||
                 smaa.find("underetasje") != std::string::npos;
    t.etasjer.push_back(std::move(et));
  }
  // stable_sort orders storeys from lowest to highest and keeps file order for storeys at the same
  // height.
  std::stable_sort(t.etasjer.begin(), t.etasjer.end(),
                   [](const Etasje& a, const Etasje& b) { return a.hoyde < b.hoyde; });
  // Positions are taken after sorting, so etasje_pos and del_etasje index the sorted vector.
  for (std::size_t i = 0; i < t.etasjer.size(); ++i) t.etasje_pos[t.etasjer[i].id] = i;

  // Elements contained in a storey, and parts aggregated by one: the two relations keep
  // the storey and the list of elements at swapped positions.
  const auto til_etasje = [&](const char* relasjon, std::size_t etasje_ved, std::size_t deler_ved) {
    for (const auto& [id, rel] : fil.av_type(relasjon)) {
      // Relations too short to hold both positions are skipped, as are relations whose container
      // is not a known storey.
      if (rel->antall() <= std::max(etasje_ved, deler_ved)) continue;
      const auto et = rel->ref(etasje_ved);
      const auto it = et ? t.etasje_pos.find(*et) : t.etasje_pos.end();
      const step::Liste* deler = rel->liste(deler_ved);
      if (it == t.etasje_pos.end() || !deler) continue;
      for (const auto& d : *deler)
        if (const auto did = step::ref(d)) t.del_etasje[*did] = it->second;
    }
  };
  // The aggregation pass runs second, and operator[] overwrites, so a storey that aggregates a
  // part beats a containment relation for the same part.
  til_etasje("IFCRELCONTAINEDINSPATIALSTRUCTURE", 5, 4);
  til_etasje("IFCRELAGGREGATES", 4, 5);
  // Parts of an element (the slabs of an IfcRoof, the panels of a curtain wall) lie on
  // their whole's storey when they have none of their own; a few rounds cover nesting.
  const auto aggregater = fil.av_type("IFCRELAGGREGATES");
  // Each round lets parts inherit the storey of a whole that already has one, whether the whole
  // got it directly or in an earlier round. For example, if a roof is on storey 2, its slab gets 2
  // in the first round and the slab's own parts may get it in the next. Nesting deeper than the
  // rounds reach, depending on visiting order, stays unassigned.
  for (int runde = 0; runde < 4; ++runde) {
    bool endret = false;
    for (const auto& [id, rel] : aggregater) {
      if (rel->antall() <= 4) continue;
      const auto hel = rel->ref(4);
      // Wholes that are storeys themselves were handled by til_etasje.
      if (!hel || t.etasje_pos.count(*hel)) continue;
      const auto it = t.del_etasje.find(*hel);
      const step::Liste* deler = rel->liste(5);
      if (it == t.del_etasje.end() || !deler) continue;
      const std::size_t et = it->second;
      for (const auto& d : *deler)
        if (const auto did = step::ref(d)) endret |= t.del_etasje.emplace(*did, et).second;
    }
    if (!endret) break;
  }
}

}  // namespace

Tabeller bygg_tabeller(const Fil& fil) {
  Tabeller t;
  // skala must be set before les_etasjer, which scales elevations with it.
  t.skala = ifcgeom::lengdeenhet(fil);
  t.nord_vinkel = sann_nord(fil);
  les_egenskaper(fil, t);
  les_aapninger(fil, t);
  les_etasjer(fil, t);
  return t;
}

namespace {

// The later related set wins; of the type's own sets, the first.
const step::Arg* i_sett(const Tabeller& t, uint64_t id, std::string_view navn) {
  // Explicit sets are scanned from last to first, so a later relation wins. typesett has an entry
  // only when id is itself a type.
  if (const auto it = t.egenskaper.find(id); it != t.egenskaper.end())
    for (auto s = it->second.rbegin(); s != it->second.rend(); ++s)
      if (const auto* v = (*s)->finn(navn)) return *v;
  if (const auto it = t.typesett.find(id); it != t.typesett.end())
    for (const Egenskapsmap* s : it->second)
      if (const auto* v = s->finn(navn)) return *v;
  return nullptr;
}

void legg_til_egne(const Tabeller& t, uint64_t id, Egenskapsmap& ut) {
  if (const auto it = t.egenskaper.find(id); it != t.egenskaper.end())
    for (const Egenskapsmap* s : it->second)
      for (const auto& [n, v] : *s) ut.sett(n, v);
  // The type object's own sets only fill names the explicit sets did not give.
  if (const auto it = t.typesett.find(id); it != t.typesett.end())
    for (const Egenskapsmap* s : it->second)
      for (const auto& [n, v] : *s)
        if (!ut.finn(n)) ut.sett(n, v);
}

}  // namespace

const step::Arg* egenskap_arg(const Tabeller& t, uint64_t id, std::string_view navn) {
  // The object's own sets are tried first; only a name found nowhere on the object is looked up on
  // its type.
  if (const step::Arg* a = i_sett(t, id, navn)) return a;
  const auto typ = t.typ_av.find(id);
  return typ == t.typ_av.end() ? nullptr : i_sett(t, typ->second, navn);
}

Egenskapsmap alle_egenskaper(const Tabeller& t, uint64_t id) {
  Egenskapsmap ut;
  legg_til_egne(t, id, ut);
  // Names from the type fill only the gaps that the object's own properties leave.
  if (const auto typ = t.typ_av.find(id); typ != t.typ_av.end()) {
    Egenskapsmap fra_typen;
    legg_til_egne(t, typ->second, fra_typen);
    for (const auto& [n, v] : fra_typen)
      if (!ut.finn(n)) ut.sett(n, v);
  }
  return ut;
}

std::optional<double> egenskap(const Tabeller& t, uint64_t id, std::string_view navn) {
  const step::Arg* a = egenskap_arg(t, id, navn);
  // Both a missing property and a value that step::tall cannot read as a number give nullopt.
  return a ? step::tall(*a) : std::nullopt;
}

std::optional<double> mengde(const Mengdemap& m, std::string_view navn) {
  // The last set attached to the object wins.
  for (auto s = m.sett.rbegin(); s != m.sett.rend(); ++s)
    if (const double* v = (*s)->verdier.finn(navn)) return *v;
  return std::nullopt;
}

double arealmengde(const Mengdemap& m) {
  // The names are tried in this order of preference across all sets before any fallback.
  for (const char* navn : {"NetFloorArea", "GrossFloorArea", "NetArea", "GrossArea", "Area"})
    if (const auto v = mengde(m, navn)) return *v;
  if (m.sett.size() == 1) return m.sett.front()->storste_areal;
  // Each name's value from the last set that has it.
  double best = 0;
  // Names are seen from the last set backwards, so each name counts only with its last set's
  // value. For example, with sets {SideArea 5} then {SideArea 3, TopArea 4}, SideArea counts as 3
  // and the result is 4, provided both names match "area".
  std::unordered_set<std::string_view> sett;
  for (auto s = m.sett.rbegin(); s != m.sett.rend(); ++s)
    for (const auto& [n, v] : (*s)->verdier)
      if (sett.insert(n).second && felles::til_smaa(n).find("area") != std::string::npos) best = std::max(best, v);
  return best;
}

}  // namespace lumo::inndata::ifc
