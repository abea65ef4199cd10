/*
 * Turns a gbXML file into a building description. `dekod` brings the raw bytes to UTF-8 and
 * `samle` gathers the file's content. `fra_tekst` then walks the gathered surfaces: each envelope
 * surface becomes a surface with its net area, and each of its openings becomes a window.
 * Orientation, U-value and thermal mass are taken from the file where given, else derived from
 * polygons and layer build-ups. Anything the file leaves out is reported as a note in `merknader`
 * rather than as an error.
 */
#include "inndata/gbxml.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "felles/feil.hpp"
#include "felles/fil.hpp"
#include "felles/tekst.hpp"
#include "inndata/gbxml_innhold.hpp"

namespace lumo::inndata::gbxml {

namespace {

using modell::FlateType;
using modell::Mot;

// ---- Encoding: XML allows UTF-8 and UTF-16; Revit writes UTF-16 with a byte-order mark.

// Writes one code point as UTF-8 at `p` and returns the position after it.
char* skriv_utf8(char* p, char32_t c) {
  // Picks one to four bytes by the code point's size. For example, 0xE9 becomes 0xC0|3 = 0xC3
  // followed by 0x80|0x29 = 0xA9.
  if (c < 0x80) {
    *p++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *p++ = static_cast<char>(0xC0 | (c >> 6));
    *p++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *p++ = static_cast<char>(0xE0 | (c >> 12));
    *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *p++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *p++ = static_cast<char>(0xF0 | (c >> 18));
    *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *p++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return p;
}

// UTF-16 to UTF-8; `stor` for big-endian. Lone surrogates and an odd length are errors.
std::string utf16_til_utf8(std::string_view b, bool stor) {
  // Every UTF-16 unit is two bytes, so a trailing odd byte cannot belong to any character.
  if (b.size() % 2 != 0) throw felles::Feil("filen er ikke gyldig UTF-16: ulikt antall byte");
  const auto* u = reinterpret_cast<const unsigned char*>(b.data());
  auto enhet = [&](std::size_t i) -> char32_t {
    return stor ? (u[i] << 8 | u[i + 1]) : (u[i + 1] << 8 | u[i]);
  };
  // A lone unit gives at most three UTF-8 bytes. A surrogate pair is two units with room for six,
  // yet writes only four, so the buffer never overflows and is trimmed afterwards.
  std::string ut(b.size() / 2 * 3, '\0');  // a unit gives at most three bytes, a pair four
  char* p = ut.data();
  for (std::size_t i = 0; i < b.size(); i += 2) {
    const char32_t e = enhet(i);
    if (e < 0xD800 || e > 0xDFFF) {
      p = skriv_utf8(p, e);
      continue;
    }
    // A second unit is read only after a high surrogate (D800–DBFF) with two more bytes left.
    // Otherwise `lav` stays 0, fails the check below and the file is refused; a low surrogate
    // standing first is refused the same way.
    const char32_t lav = e <= 0xDBFF && i + 3 < b.size() ? enhet(i + 2) : 0;
    if (lav < 0xDC00 || lav > 0xDFFF)
      throw felles::Feil(fmt::format("filen er ikke gyldig UTF-16: enslig surrogat ved byte {}", i));
    // Combines the pair into one code point. For example, D83D DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = 0x1F600.
    p = skriv_utf8(p, 0x10000 + ((e - 0xD800) << 10) + (lav - 0xDC00));
    // Together with the loop's own step, this skips the low surrogate just consumed.
    i += 2;
  }
  ut.resize(static_cast<std::size_t>(p - ut.data()));
  return ut;
}

}  // namespace

std::string dekod(std::string b) {
  const auto starter = [&](std::string_view s) { return std::string_view(b).starts_with(s); };
  using namespace std::string_view_literals;
  // A UTF-8 byte-order mark is dropped and the rest validated. A UTF-16 mark picks the byte order
  // and is cut off. Without a mark, the XML declaration's "<?" spelled with zero bytes reveals
  // UTF-16 and its order.
  if (starter("\xEF\xBB\xBF")) b.erase(0, 3);
  else if (starter("\xFF\xFE")) return utf16_til_utf8(std::string_view(b).substr(2), false);
  else if (starter("\xFE\xFF")) return utf16_til_utf8(std::string_view(b).substr(2), true);
  else if (starter("<\0?\0"sv)) return utf16_til_utf8(b, false);
  else if (starter("\0<\0?"sv)) return utf16_til_utf8(b, true);
  // Reached only for text not taken as UTF-16.
  if (!felles::gyldig_utf8(b))
    throw felles::Feil("filen er ikke gyldig UTF-8 (gbXML leses som UTF-8 eller UTF-16 med byte-rekkefølgemerke)");
  return b;
}

namespace {

// ---- Building the description.

struct Flatetype {
  std::string_view navn;
  FlateType type;
  Mot mot;
  double helning;  // when the surface gives none
};

// The last column is the tilt used only when neither the file nor the polygon yields one. Any
// surface type missing from this table is not part of the envelope.
constexpr Flatetype flatetyper[] = {
    {"ExteriorWall", FlateType::vegg, Mot::ute, 90},
    {"UndergroundWall", FlateType::vegg, Mot::grunn, 90},
    {"Roof", FlateType::tak, Mot::ute, 0},
    {"Ceiling", FlateType::tak, Mot::uoppvarmet, 0},
    {"UndergroundCeiling", FlateType::tak, Mot::uoppvarmet, 0},
    {"ExposedFloor", FlateType::gulv, Mot::ute, 180},
    {"RaisedFloor", FlateType::gulv, Mot::ute, 180},
    {"SlabOnGrade", FlateType::gulv, Mot::grunn, 180},
    {"UndergroundSlab", FlateType::gulv, Mot::grunn, 180},
};

const Flatetype* flatetype(std::string_view navn) {
  for (const auto& t : flatetyper)
    if (t.navn == navn) return &t;
  return nullptr;
}

// The first matching substring wins. A missing or unrecognised building type falls back to
// `Smaahus`.
modell::Kategori kategori(const std::optional<std::string>& type) {
  if (type) {
    if (type->find("MultiFamily") != std::string::npos) return modell::Kategori::Boligblokk;
    if (type->find("Apartment") != std::string::npos) return modell::Kategori::Boligblokk;
    if (type->find("Office") != std::string::npos) return modell::Kategori::Kontorbygg;
    if (type->find("School") != std::string::npos) return modell::Kategori::Skolebygg;
  }
  return modell::Kategori::Smaahus;
}

// Half the sum of the cross products around the closed polygon: a vector normal to it
// whose length is its area.
std::array<double, 3> vektorareal(const std::vector<Punkt>& p) {
  std::array<double, 3> s{0, 0, 0};
  for (std::size_t i = 0; i < p.size(); ++i) {
    const Punkt& a = p[i];
    // The modulo closes the polygon by pairing the last point with the first. An empty list never
    // enters the loop.
    const Punkt& b = p[(i + 1) % p.size()];
    s[0] += a[1] * b[2] - a[2] * b[1];
    s[1] += a[2] * b[0] - a[0] * b[2];
    s[2] += a[0] * b[1] - a[1] * b[0];
  }
  return {0.5 * s[0], 0.5 * s[1], 0.5 * s[2]};
}

double lengde(const std::array<double, 3>& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Area given, else width × height, else the polygon's vector area.
double areal(const Maal& m) {
  // Only a positive stated area is trusted. A polygon with fewer than three points yields 0, which
  // later makes its surface or opening count for nothing.
  if (m.areal && *m.areal > 0) return *m.areal;
  if (m.bredde > 0 && m.hoyde > 0) return m.bredde * m.hoyde;
  if (m.polygon.size() < 3) return 0;
  return lengde(vektorareal(m.polygon));
}

// Azimuth and tilt of the polygon's outward normal (its points run counter-clockwise
// seen from outside, as gbXML has them), in degrees to two decimals; none for a polygon
// without area. Used where the file gives no Azimuth or Tilt: otherwise every such wall
// would face north.
struct Retning {
  double asimut, helning;
};
std::optional<Retning> retning(const std::vector<Punkt>& polygon) {
  if (polygon.size() < 3) return std::nullopt;
  const auto n = vektorareal(polygon);
  const double l = lengde(n);
  // Catches a degenerate (collinear or repeated-point) polygon and non-finite coordinates, which
  // would make the division below meaningless.
  if (!(l > 0) || !std::isfinite(l)) return std::nullopt;
  constexpr double grader = 180 / 3.14159265358979323846;
  const auto to_desimaler = [](double v) { return std::round(v * 100) / 100; };
  // The tilt is the angle between the normal and straight up. A normal of (1,0,0) gives acos(0) =
  // 90, and one of (0,0,1) gives 0.
  const double helning = to_desimaler(std::acos(std::clamp(n[2] / l, -1.0, 1.0)) * grader);
  double asimut = 0;
  if (std::hypot(n[0], n[1]) > 1e-9 * l) {  // a horizontal surface faces no compass direction
    // atan2(x, y) measures from the y axis towards x. A normal of (1,0,0) gives 90 and one of
    // (-1,0,0) gives -90, which becomes 270.
    asimut = to_desimaler(std::atan2(n[0], n[1]) * grader);
    if (asimut < 0) asimut += 360;
    if (asimut >= 360) asimut -= 360;
  }
  return Retning{asimut, helning};
}

// The materials of a construction's known layers, in order.
std::vector<const Materiale*> materialer(const Innhold& inn, const Konstruksjon& k) {
  std::vector<const Materiale*> ut;
  for (const auto& lag_id : k.lag) {
    const auto lag = inn.lag.find(lag_id);
    // Layer or material ids missing from the gathered content are skipped silently, so a partial
    // build-up still yields a result.
    if (lag == inn.lag.end()) continue;
    for (const auto& mat_id : lag->second)
      if (const auto m = inn.materialer.find(mat_id); m != inn.materialer.end()) ut.push_back(&m->second);
  }
  return ut;
}

// The construction's own U-value, else 1 / (0.17 + the layers' resistances).
std::optional<double> u_verdi(const Innhold& inn, const Konstruksjon* k) {
  if (!k) return std::nullopt;
  if (k->u_verdi && *k->u_verdi > 0) return k->u_verdi;
  // For example, one layer 0.2 thick with conductivity 0.04 gives r = 0.17 + 5 = 5.17 and U ≈
  // 0.193.
  double r = 0.17;
  bool noe = false;
  for (const Materiale* m : materialer(inn, *k)) {
    if (m->r_verdi > 0) {
      r += m->r_verdi;
      noe = true;
    } else if (m->tykkelse > 0 && m->ledningsevne > 0) {
      r += m->tykkelse / m->ledningsevne;
      noe = true;
    }
  }
  // Without any usable layer, the return value would be 1/0.17, so no value is reported instead.
  if (!noe) return std::nullopt;
  return 1 / r;
}

// Thermal mass class from κ = Σ thickness × density × specific heat, J/(m²K).
std::optional<modell::Masseklasse> masseklasse(const Innhold& inn, const Konstruksjon* k) {
  if (!k) return std::nullopt;
  double kappa = 0;
  for (const Materiale* m : materialer(inn, *k))
    if (m->tykkelse > 0 && m->tetthet > 0 && m->varmekapasitet > 0)
      kappa += m->tykkelse * m->tetthet * m->varmekapasitet;
  if (!(kappa > 0)) return std::nullopt;
  using modell::Masseklasse;
  // For example, 0.1 × 2000 × 1000 = 200000 lies below 212500 and gives `tung`. Materials lacking
  // thickness, density or heat capacity add nothing.
  if (kappa < 62500) return Masseklasse::svaert_lett;
  if (kappa < 92500) return Masseklasse::lett;
  if (kappa < 142500) return Masseklasse::middels;
  if (kappa < 212500) return Masseklasse::tung;
  return Masseklasse::svaert_tung;
}

template <class T>
const T* finn(const std::unordered_map<std::string, T>& kart, const std::string& id) {
  // The pointer refers into the map and stays valid as long as the map lives. An unknown id gives
  // nullptr.
  const auto i = kart.find(id);
  return i == kart.end() ? nullptr : &i->second;
}

}  // namespace

std::string lokalt_navn(std::string_view navn) {
  std::string ut = felles::erstatt_ugyldig_utf8(std::string(navn));
  // Keeps what follows the last colon, so "a:b:Navn" gives "Navn". A name without a colon is
  // returned whole.
  const auto kolon = ut.rfind(':');
  return kolon == std::string::npos ? ut : ut.substr(kolon + 1);
}

Importert les(const std::filesystem::path& sti) {
  // Read and decode errors carry the path as context. The file name's default serves as the
  // building name when the file has none.
  std::string tekst = felles::med_kontekst(fmt::format("leser {}", sti.string()),
                                           [&] { return dekod(felles::les_fil(sti)); });
  return fra_tekst(tekst, standardnavn(sti));
}

Importert fra_tekst(std::string_view tekst, const std::string& standardnavn) {
  const Innhold inn = samle(tekst);
  Importert ut;
  modell::Bygning& b = ut.bygning;
  auto& merk = ut.merknader;

  // General data.
  b.bygning.navn = inn.bygningsnavn && !inn.bygningsnavn->empty() ? *inn.bygningsnavn : standardnavn;
  b.bygning.beskrivelse = "Importert fra gbXML";
  double bra = 0, volum = 0;
  // Each room contributes its area and volume to the heated floor area and volume.
  for (const auto& [a, v] : inn.rom) {
    bra += a;
    volum += v;
  }
  b.bygning.oppvarmet_bra = bra;
  if (volum > 0) b.bygning.oppvarmet_volum = volum;
  b.bygning.byggeaar = 2020;
  b.bygning.antall_boenheter = 1;
  b.bygning.kategori = kategori(inn.bygningstype);

  // The geometry is read as metres whatever the file says; say so when it says otherwise.
  if (inn.lengdeenhet && *inn.lengdeenhet != "Meters")
    merk.push_back(fmt::format(
        "gbXML-filen oppgir lengder i «{}» (lengthUnit). lumo regner ikke om geometrien, men leser "
        "lengder som meter, arealer som m² og volumer som m³: kontroller arealene, volumene og "
        "verdiene som ikke oppgir sin egen enhet.",
        *inn.lengdeenhet));
  // Also catches NaN, since the comparison is negated.
  if (!(bra > 0))
    merk.push_back("gbXML-filen oppgir ikke romareal. Oppvarmet BRA er satt til 0 og må fylles inn.");

  std::size_t utelatt = 0;
  for (const RaaFlate& f : inn.flater) {
    // 1.
    const Flatetype* type = flatetype(f.type);
    if (!type) {
      ++utelatt;
      continue;
    }
    // The polygon is examined only when the file lacks azimuth or tilt.
    const auto fra_polygon = f.asimut && f.helning ? std::nullopt : retning(f.maal.polygon);
    // Precedence: the file's value, then the polygon's, then 0. A missing tilt stays empty so that
    // openings and the surface can each apply their own default.
    const double asimut = f.asimut ? *f.asimut : fra_polygon ? fra_polygon->asimut : 0;
    std::optional<double> helning = f.helning;
    if (!helning && fra_polygon) helning = fra_polygon->helning;
    // 2. Openings.
    double aapningsareal = 0;
    for (const Aapning& a : f.aapninger) {
      const Vindustype* vt = finn(inn.vindustyper, a.vindustype);
      modell::Vindu v;
      v.navn = vt && vt->navn && !vt->navn->empty() ? *vt->navn : a.id;
      v.areal = areal(a.maal);
      v.antall = 1;
      // Openings inherit the host surface's orientation, and a missing tilt becomes 90 for them.
      v.orientering = asimut;
      v.helning = helning.value_or(90);
      // Doors are opaque: exporters give them a construction instead of a window type.
      if (vt && vt->u_verdi)
        v.u_verdi = vt->u_verdi;
      else if (const auto u = u_verdi(inn, finn(inn.konstruksjoner, a.konstruksjon)))
        v.u_verdi = u;
      else
        merk.push_back(fmt::format("Åpningen «{}» mangler U-verdi i gbXML; verdien utledes av byggeåret.", a.id));
      if (vt) v.g_verdi = vt->g_verdi;
      // Lower-casing makes "Door", "SlidingDoor" and the like count as doors.
      v.dor = felles::til_smaa(a.type).find("door") != std::string::npos;
      v.kommentar = fmt::format("fra gbXML, flate {}", f.navn);
      // Windows are pushed before the net-area check, so openings survive even when their host
      // surface is dropped.
      aapningsareal += v.areal;
      b.vindu.push_back(std::move(v));
    }
    // 3. The net area; a surface its openings fill is not taken.
    const double netto = std::max(areal(f.maal) - aapningsareal, 0.0);
    if (netto <= 0.01) continue;
    // 4–6.
    const Konstruksjon* k = finn(inn.konstruksjoner, f.konstruksjon);
    modell::Flate fl;
    fl.navn = f.navn;
    fl.type = type->type;
    fl.mot = type->mot;
    fl.areal = netto;
    fl.orientering = asimut;
    // A tilt from the file or the polygon wins over the type's default.
    fl.helning = helning.value_or(type->helning);
    fl.u_verdi = u_verdi(inn, k);
    if (!fl.u_verdi)
      merk.push_back(fmt::format(
          "Flaten «{}» mangler U-verdi og lagoppbygging i gbXML; verdien utledes av byggeår.", f.navn));
    fl.masseklasse = masseklasse(inn, k);
    fl.masseplassering = modell::Masseplassering::fordelt;
    if (k && k->navn && !k->navn->empty()) fl.kommentar = k->navn;
    b.flate.push_back(std::move(fl));
  }

  if (utelatt > 0)
    merk.push_back(fmt::format(
        "{} innvendige flater og skyggeflater er utelatt; bare klimaskjermen regnes med.", utelatt));
  // This note is added on every import.
  merk.push_back(
      "gbXML beskriver ikke varmekilder, ventilasjon, lekkasjetall eller kommune. Fyll inn "
      "[ventilasjon], [infiltrasjon], [oppvarming] og [klima] før beregning.");
  return ut;
}

}  // namespace lumo::inndata::gbxml
