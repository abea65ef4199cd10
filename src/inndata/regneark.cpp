#include "inndata/regneark.hpp"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "felles/csv.hpp"
#include "felles/feil.hpp"
#include "felles/tall.hpp"
#include "felles/tekst.hpp"

namespace lumo::inndata::regneark {

namespace {

using modell::Flate;
using modell::FlateType;
using modell::Kategori;
using modell::Mot;
using modell::Vindu;

// A record's cells, trimmed; a missing cell is none.
struct Rad {
  const felles::CsvRad& celler;
  std::optional<std::string_view> celle(std::size_t i) const {
    if (i >= celler.size()) return std::nullopt;
    return felles::trim(celler[i]);
  }
  std::string tekst(std::size_t i) const { return std::string(celle(i).value_or("")); }
};

Mot mot_fra(const std::string& tekst) {
  const std::string t = felles::til_smaa(tekst);
  if (t == "grunn" || t == "grunnen") return Mot::grunn;
  if (t == "loft" || t == "kjeller" || t == "uoppvarmet") return Mot::uoppvarmet;
  return Mot::ute;
}

std::optional<Kategori> kategori_fra(const std::string& t) {
  if (t == "smaahus" || t == "småhus" || t == "enebolig") return Kategori::Smaahus;
  if (t == "leilighet" || t == "boligblokk") return Kategori::Boligblokk;
  if (t == "barnehage") return Kategori::Barnehage;
  if (t == "kontor" || t == "kontorbygg") return Kategori::Kontorbygg;
  if (t == "skole" || t == "skolebygg") return Kategori::Skolebygg;
  if (t == "idrett" || t == "idrettsbygg") return Kategori::Idrettsbygg;
  if (t == "kultur" || t == "kulturbygg") return Kategori::Kulturbygg;
  return std::nullopt;
}

// A year cell: towards zero, within the 32-bit range, not-a-number as 0.
int32_t aar_fra(double v) {
  if (std::isnan(v)) return 0;
  const double t = std::trunc(v);
  if (t <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (t >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(t);
}

// Columns 0–8 are all a row type uses; the rest of a wide row is read past, not kept.
constexpr std::size_t brukte_kolonner = 9;

// Row notes of one kind: the first ones by name, the rest counted in one closing note, so
// a sheet of a million bad rows does not make a million notes.
struct Radmerknader {
  static constexpr std::size_t navngitte = 20;
  std::vector<std::string>& merknader;
  std::string_view flere;  // "{} rader til …" for the rest
  std::size_t antall = 0;

  void legg_til(std::string tekst) {
    if (antall++ < navngitte) merknader.push_back(std::move(tekst));
  }
  void avslutt() {
    if (antall > navngitte) merknader.push_back(fmt::format(fmt::runtime(flere), antall - navngitte));
  }
};

// The number of surface rows and window rows, so the lists are made at their size at
// once: a vector that grows by doubling holds up to twice what it needs.
std::pair<std::size_t, std::size_t> tell_rader(std::string_view tekst, char skille) {
  std::size_t flater = 0, vinduer = 0;
  felles::CsvLeser leser{tekst, skille};
  leser.maks_felt = brukte_kolonner;
  try {
    while (const auto rad = felles::neste_rad(leser)) {
      const std::string type = rad->empty() ? "" : felles::til_smaa(felles::trim((*rad)[0]));
      flater += type == "vegg" || type == "tak" || type == "gulv";
      vinduer += type == "vindu" || type == "dør" || type == "dor";
    }
  } catch (const felles::Feil&) {
    // the import proper reports it
  }
  return {flater, vinduer};
}

}  // namespace

std::optional<double> tall(const std::optional<std::string_view>& celle) {
  if (!celle) return std::nullopt;
  std::string t(felles::trim(*celle));
  if (t.empty()) return std::nullopt;
  for (char& c : t)
    if (c == ',') c = '.';
  return felles::tolk_tall(t);
}

char skilletegn(std::string_view tekst) {
  std::size_t start = 0;
  while (start <= tekst.size()) {
    std::size_t slutt = tekst.find('\n', start);
    if (slutt == std::string_view::npos) slutt = tekst.size();
    std::string_view linje = tekst.substr(start, slutt - start);
    if (linje.ends_with('\r')) linje.remove_suffix(1);
    if (!felles::trim(linje).empty()) {
      std::size_t semikolon = 0, komma = 0;
      for (char c : linje) {
        semikolon += c == ';';
        komma += c == ',';
      }
      return semikolon > komma ? ';' : ',';
    }
    start = slutt + 1;
  }
  return ',';
}

Importert les(const std::filesystem::path& sti) {
  const std::string tekst = les_utf8(sti);
  return felles::med_kontekst(fmt::format("tolker {}", sti.string()),
                              [&] { return fra_tekst(tekst, standardnavn(sti)); });
}

Importert fra_tekst(std::string_view tekst, const std::string& standardnavn) {
  Importert ut;
  modell::Bygning& b = ut.bygning;
  auto& merk = ut.merknader;
  b.bygning.navn = standardnavn;
  b.bygning.beskrivelse = "Importert fra regneark";
  b.bygning.byggeaar = 2020;
  b.bygning.antall_boenheter = 1;
  b.bygning.kategori = Kategori::Smaahus;

  const char skille = skilletegn(tekst);
  const auto [flater, vinduer] = tell_rader(tekst, skille);
  b.flate.reserve(flater);
  b.vindu.reserve(vinduer);
  Radmerknader uten_areal{merk, "{} rader til mangler areal og er hoppet over."};
  Radmerknader uten_u{merk, "{} rader til mangler U-verdi og er hoppet over."};
  Radmerknader ukjent_type{merk, "{} rader til har ukjent radtype og er hoppet over."};
  Radmerknader ukjent_kategori{merk, "{} bygning-rader til har ukjent bygningskategori."};

  felles::CsvLeser leser{tekst, skille};
  leser.maks_felt = brukte_kolonner;
  bool overskrift = true;
  for (std::size_t indeks = 0;; ++indeks) {
    // 1. A record the reader rejects stops the import; the header is record 0.
    std::optional<felles::CsvRad> celler;
    const std::size_t nummer = indeks + 1;  // data records count from 2 after the header
    try {
      celler = felles::neste_rad(leser);
    } catch (...) {
      felles::med_kontekst(fmt::format("rad {}", nummer));
    }
    if (!celler) break;
    if (overskrift) {
      overskrift = false;
      continue;
    }
    const Rad rad{*celler};

    // 2. A record without a type is skipped.
    const std::string type = felles::til_smaa(rad.tekst(0));
    if (type.empty()) continue;
    std::string navn = rad.tekst(1);
    if (navn.empty()) navn = "uten navn";

    // 3. By row type.
    if (type == "vegg" || type == "tak" || type == "gulv") {
      const auto areal = tall(rad.celle(2));
      if (!areal) {
        uten_areal.legg_til(fmt::format("Raden «{}» mangler areal og er hoppet over.", navn));
        continue;
      }
      Flate f;
      f.navn = navn;
      f.type = *modell::fra_stavemaate<FlateType>(type);
      f.areal = *areal;
      f.u_verdi = tall(rad.celle(3));
      f.orientering = tall(rad.celle(4)).value_or(0);
      f.helning = tall(rad.celle(5));
      f.mot = mot_fra(rad.tekst(6));
      f.masseplassering = modell::Masseplassering::fordelt;
      b.flate.push_back(std::move(f));
    } else if (type == "vindu" || type == "dør" || type == "dor") {
      const auto areal = tall(rad.celle(2));
      if (!areal) {
        uten_areal.legg_til(fmt::format("Raden «{}» mangler areal og er hoppet over.", navn));
        continue;
      }
      const auto u = tall(rad.celle(3));
      if (!u) {
        uten_u.legg_til(fmt::format("Raden «{}» mangler U-verdi og er hoppet over.", navn));
        continue;
      }
      Vindu v;
      v.navn = navn;
      v.areal = *areal;
      v.u_verdi = u;
      v.orientering = tall(rad.celle(4)).value_or(0);
      v.helning = tall(rad.celle(5)).value_or(90);
      v.g_verdi = tall(rad.celle(7));
      v.antall = tall(rad.celle(8)).value_or(1);
      v.dor = type != "vindu";
      b.vindu.push_back(std::move(v));
    } else if (type == "bygning") {
      b.bygning.navn = navn;
      b.bygning.oppvarmet_bra = tall(rad.celle(2)).value_or(0);
      if (const std::string k = felles::til_smaa(rad.tekst(6)); !k.empty()) {
        if (const auto kategori = kategori_fra(k)) {
          b.bygning.kategori = *kategori;
        } else {
          ukjent_kategori.legg_til(fmt::format("Ukjent bygningskategori «{}»; bruker småhus.", k));
          b.bygning.kategori = Kategori::Smaahus;
        }
      }
      if (const auto aar = tall(rad.celle(7))) b.bygning.byggeaar = aar_fra(*aar);
    } else {
      ukjent_type.legg_til(fmt::format("Ukjent radtype «{}» på rad {}.", type, nummer));
    }
  }

  for (auto* r : {&uten_areal, &uten_u, &ukjent_type, &ukjent_kategori}) r->avslutt();

  // 4–6.
  if (b.flate.empty())
    throw felles::Feil(
        "regnearket inneholder ingen flater (rader som begynner med vegg, tak eller gulv)");
  if (!(b.bygning.oppvarmet_bra > 0)) {
    double gulv = 0;
    for (const auto& f : b.flate)
      if (f.type == FlateType::gulv) gulv += f.areal;
    b.bygning.oppvarmet_bra = gulv;
    merk.push_back(fmt::format(
        "Regnearket mangler en bygning-rad med oppvarmet BRA; satt til {} m² av gulvarealet.",
        felles::fast(gulv, 0)));
  }
  merk.push_back("Fyll inn [ventilasjon], [infiltrasjon], [oppvarming], [tappevann] og [klima] før beregning.");
  return ut;
}

}  // namespace lumo::inndata::regneark
