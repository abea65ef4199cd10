/*
 * Writes simulation results as CSV: a monthly table and an hourly table of every series, with one
 * column per unheated zone. Rader formats fields straight into a fixed buffer and puts commas
 * between the fields of a record. It passes the buffer to the Bufferfil once a finished record
 * takes it past 64 KB or a field would not fit. Each writer calls tom to flush the tail before
 * fullfor.
 */
#include "rapport/csv_ut.hpp"

#include <algorithm>
#include <charconv>
#include <memory>
#include <string>
#include <vector>

#include "felles/bufferfil.hpp"
#include "felles/csv.hpp"
#include "felles/tall.hpp"
#include "felles/tekst.hpp"
#include "kjor/maaned.hpp"

namespace lumo::rapport::csv_ut {

namespace {

// Records built in place: fields joined by commas, each record ended by a line feed.
// Records collect in one buffer that goes to the file in pieces of about 64 KB; numbers
// are formatted straight into it, so a field costs neither an allocation nor a copy.
struct Rader {
  static constexpr std::size_t stykke = 64 * 1024;
  // The extra 1 KB past the flush threshold lets a record that crosses 64 KB finish before
  // slutt_rad flushes.
  static constexpr std::size_t storrelse = stykke + 1024;

  felles::Bufferfil& fil;
  std::unique_ptr<char[]> buffer = std::make_unique<char[]>(storrelse);
  char* p = buffer.get();
  bool ny_rad = true;

  explicit Rader(felles::Bufferfil& f) : fil(f) {}

  void felt(std::string_view f) {
    std::string sitert;
    // Fields containing a comma, quote or line break are quoted by csv_felt into sitert, which f
    // then views; plain fields are never copied into a string.
    if (f.find_first_of(",\"\n\r") != std::string_view::npos) f = sitert = felles::csv_felt(f);
    plass(1 + f.size());
    skille();
    // A field as large as the whole buffer goes straight to the file after flushing what precedes
    // it, its comma included.
    if (f.size() < storrelse) {
      p = std::copy(f.begin(), f.end(), p);
    } else {
      tom();
      fil.skriv(f);
    }
  }
  // Numbers never need quoting.
  void tall(double v, int desimaler) {
    plass(1 + felles::fast_plass(desimaler));
    skille();
    p = felles::skriv_fast(p, v, desimaler);
  }
  void heltall(std::size_t v) {
    // 20 characters hold the longest 64-bit size_t, 18446744073709551615.
    plass(1 + 20);
    skille();
    p = std::to_chars(p, p + 20, v).ptr;
  }
  void slutt_rad() {
    plass(1);
    *p++ = '\n';
    ny_rad = true;
    // Flushing only at record ends keeps writes near 64 KB; for example, 65 600 bytes after a line
    // feed triggers one.
    if (brukt() >= stykke) tom();
  }
  // Writes out what the buffer holds.
  void tom() {
    fil.skriv({buffer.get(), brukt()});
    p = buffer.get();
  }

 private:
  std::size_t brukt() const { return static_cast<std::size_t>(p - buffer.get()); }
  void plass(std::size_t n) {
    // Flushes when fewer than n bytes remain, so the caller's write that follows always fits
    // unless the field itself exceeds the buffer.
    if (storrelse - brukt() < n) tom();
  }
  void skille() {
    // The first field of a record gets no leading comma; every later field does.
    if (!ny_rad) *p++ = ',';
    ny_rad = false;
  }
};

}  // namespace

// Lowercases ASCII letters, maps æ and å to a and ø to o, keeps digits and non-ASCII alphanumerics
// (as UTF-8), and turns anything else into '_'; for example, "Kjøkken 2" becomes "kjokken_2".
std::string filnavnvennlig(std::string_view sonenavn) {
  std::string ut;
  for (const char32_t c : felles::tegn(sonenavn)) {
    if (c == U'æ' || c == U'Æ' || c == U'å' || c == U'Å')
      ut += 'a';
    else if (c == U'ø' || c == U'Ø')
      ut += 'o';
    else if (c >= 'A' && c <= 'Z')
      ut += static_cast<char>(c - 'A' + 'a');
    else if (c < 0x80 && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
      ut += static_cast<char>(c);
    else if (c >= 0x80 && felles::er_alfanumerisk(c))
      ut += felles::utf8(c);
    else
      ut += '_';
  }
  return ut;
}

void maanedsverdier(const kjor::Resultat& resultat, const std::filesystem::path& sti) {
  const kjor::Maanedsverdier m = kjor::maanedsverdier(resultat.timeserie, resultat.vaerdata);
  felles::Bufferfil fil(sti);
  Rader rad(fil);
  for (const char* navn : {"maaned", "utetemperatur_C", "romoppvarming_kWh", "ventilasjonsvarme_kWh",
                           "varmtvann_kWh", "kjoling_kWh", "vifter_pumper_kWh", "belysning_kWh",
                           "utstyr_kWh", "sum_kWh"})
    rad.felt(navn);
  rad.slutt_rad();
  for (std::size_t i = 0; i < 12; ++i) {
    rad.felt(m.maaned[i]);
    rad.tall(m.utetemperatur[i], 1);
    const double verdier[] = {m.romoppvarming[i], m.ventilasjonsvarme[i], m.varmtvann[i],
                              m.kjoling[i],       m.vifter_pumper[i],     m.belysning[i],
                              m.utstyr[i]};
    // The sum uses the unrounded values, so it can differ from the sum of the printed columns.
    double sum = 0;
    for (const double v : verdier) {
      rad.tall(v, 0);
      sum += v;
    }
    rad.tall(sum, 0);
    rad.slutt_rad();
  }
  // Flushes the last partial chunk before fullfor completes the file.
  rad.tom();
  fil.fullfor();
}

void timeserie(const kjor::Resultat& resultat, const std::filesystem::path& sti) {
  const auto& ts = resultat.timeserie;
  const auto& soner = resultat.lost.soner;
  // Without a solar-cell result the solceller_W column is 0 every hour.
  const std::vector<double>* sol = resultat.solcelle ? &resultat.solcelle->timeverdier : nullptr;

  felles::Bufferfil fil(sti);
  Rader rad(fil);
  for (const char* navn :
       {"time", "maaned", "t_ute_C", "t_inne_C", "t_operativ_C", "sol_horisontal_W_per_m2",
        "soltilskudd_W", "internlast_W", "romoppvarming_W", "ventilasjonsvarme_W", "varmtvann_W",
        "romkjoling_W", "ventilasjonskjoling_W", "vifter_W", "pumper_W", "belysning_W",
        "utstyr_W", "solceller_W"})
    rad.felt(navn);
  // One temperature column per unheated zone, in model order; a zone named "Garasje" gives
  // t_garasje_C.
  for (const auto& sone : soner) rad.felt("t_" + filnavnvennlig(sone.navn) + "_C");
  rad.slutt_rad();

  // Series shorter than the year (which the simulation never delivers) read as 0 rather
  // than past their end.
  auto ved = [](const std::vector<double>& serie, std::size_t i) {
    return i < serie.size() ? serie[i] : 0.0;
  };
  // Always klima::timer_per_aar rows, whatever the length of each series.
  for (std::size_t i = 0; i < klima::timer_per_aar; ++i) {
    rad.heltall(i);
    rad.felt(kjor::maanedsnavn[kjor::maaned_av_time(i)]);
    rad.tall(ved(ts.t_ute, i), 2);
    rad.tall(ved(ts.t_inne, i), 2);
    rad.tall(ved(ts.t_operativ, i), 2);
    rad.tall(ved(ts.sol_horisontal, i), 1);
    rad.tall(ved(ts.soltilskudd, i), 1);
    rad.tall(ved(ts.internlast, i), 1);
    rad.tall(ved(ts.romoppvarming, i), 1);
    rad.tall(ved(ts.ventilasjonsvarme, i), 1);
    rad.tall(ved(ts.varmtvann, i), 1);
    rad.tall(ved(ts.romkjoling, i), 1);
    rad.tall(ved(ts.ventilasjonskjoling, i), 1);
    rad.tall(ved(ts.vifter, i), 1);
    rad.tall(ved(ts.pumper, i), 1);
    rad.tall(ved(ts.belysning, i), 1);
    rad.tall(ved(ts.utstyr, i), 1);
    rad.tall(sol ? ved(*sol, i) : 0.0, 1);
    for (std::size_t z = 0; z < soner.size(); ++z)
      rad.tall(z < ts.soner.size() ? ved(ts.soner[z], i) : 0.0, 2);
    rad.slutt_rad();
  }
  rad.tom();
  fil.fullfor();
}

}  // namespace lumo::rapport::csv_ut
