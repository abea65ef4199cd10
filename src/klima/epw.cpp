#include "klima/epw.hpp"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>

#include "felles/feil.hpp"
#include "felles/fil.hpp"
#include "felles/tall.hpp"
#include "felles/tekst.hpp"

namespace lumo::klima {

namespace {

bool ascii_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// White space trimmed at both ends; the Unicode classes only when a non-ASCII byte is at an end.
std::string_view trim(std::string_view s) {
  while (!s.empty() && ascii_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && ascii_blank(s.back())) s.remove_suffix(1);
  if (!s.empty() && (static_cast<unsigned char>(s.front()) >= 0x80 ||
                     static_cast<unsigned char>(s.back()) >= 0x80))
    return felles::trim(s);
  return s;
}

// A trimmed decimal number; anything that does not parse in full reads as 0, and so do
// "nan" and "inf", which would otherwise run through every hour of the calculation.
double tall(std::string_view felt) {
  const auto v = felles::tolk_tall(trim(felt));
  return v && std::isfinite(*v) ? *v : 0;
}

// The same, clearing `lest` when the field did not parse.
double tall(std::string_view felt, bool& lest) {
  const auto v = felles::tolk_tall(trim(felt));
  if (v && std::isfinite(*v)) return *v;
  lest = false;
  return 0;
}

// Splits at the commas into `felt` (reused between lines to spare allocations), into at
// most `maks` fields, the last of them ending at the next comma.
void del(std::string_view linje, std::vector<std::string_view>& felt, std::size_t maks = SIZE_MAX) {
  felt.clear();
  std::size_t start = 0;
  while (felt.size() < maks) {
    const auto komma = linje.find(',', start);
    if (komma == std::string_view::npos) {
      felt.push_back(linje.substr(start));
      return;
    }
    felt.push_back(linje.substr(start, komma - start));
    start = komma + 1;
  }
}

// The fields of a data record that are read: the wind speed is the 22nd and last.
constexpr std::size_t brukte_felt = 22;

// Next line of `tekst` from `pos`, without its line feed; false at the end.
bool neste_linje(std::string_view tekst, std::size_t& pos, std::string_view& linje) {
  if (pos >= tekst.size()) return false;
  const auto lf = tekst.find('\n', pos);
  const auto slutt = lf == std::string_view::npos ? tekst.size() : lf;
  linje = tekst.substr(pos, slutt - pos);
  pos = lf == std::string_view::npos ? tekst.size() : lf + 1;
  return true;
}

double straaling(double v) { return v < 9999 ? (v < 0 ? 0 : v) : 0; }

// A device, a pipe or a directory named as the weather file would be read until memory
// runs out or block forever; a year of hourly records is never anywhere near this size.
void sjekk_klimafil(const std::filesystem::path& sti) {
  std::error_code ec;
  const auto status = std::filesystem::status(sti, ec);
  if (ec || !std::filesystem::exists(status)) return;  // les_fil names the system's error
  if (!std::filesystem::is_regular_file(status))
    throw felles::Feil("er ikke en vanlig fil; oppgi en EPW-fil");
  const auto storrelse = std::filesystem::file_size(sti, ec);
  if (!ec && storrelse > maks_epw_storrelse)
    throw felles::Feil(fmt::format("filen er {} MB; en EPW-fil med ett års timeverdier er høyst {} MB",
                                   storrelse / 1000000, maks_epw_storrelse / 1000000));
}

}  // namespace

Vaerdata Vaerdata::fra_fil(const std::filesystem::path& sti) {
  const auto tekst = felles::erstatt_ugyldig_utf8(
      felles::med_kontekst(fmt::format("leser {}", sti.string()), [&] {
        sjekk_klimafil(sti);
        return felles::les_fil(sti);
      }));
  return felles::med_kontekst(fmt::format("tolker {}", sti.string()),
                              [&] { return fra_tekst(tekst); });
}

Vaerdata Vaerdata::fra_tekst(std::string_view tekst) {
  if (tekst.empty()) throw felles::Feil("EPW mangler LOCATION-linje");

  // 1–3. The LOCATION line.
  std::size_t pos = 0;
  std::string_view linje;
  neste_linje(tekst, pos, linje);
  std::vector<std::string_view> felt;
  del(linje, felt);
  if (felt.size() < 10 || !felles::lik_uten_ascii_storrelse(felt[0], "LOCATION"))
    throw felles::Feil("første linje er ikke en gyldig LOCATION-linje");

  Vaerdata v;
  v.sted = std::string(trim(felt[1]));
  v.land = std::string(trim(felt[3]));
  v.datakilde = std::string(trim(felt[4]));
  v.breddegrad = tall(felt[6]);
  v.lengdegrad = tall(felt[7]);
  v.tidssone = tall(felt[8]);
  v.hoyde = tall(felt[9]);
  // The sun's position is computed from these; outside the globe it would be NaN every hour.
  if (!(std::abs(v.breddegrad) <= 90 && std::abs(v.lengdegrad) <= 180 && std::abs(v.tidssone) <= 14))
    throw felles::Feil(fmt::format(
        "LOCATION-linjen har breddegrad {}, lengdegrad {} og tidssone {}; gyldig er −90–90, "
        "−180–180 og −14–14",
        felles::kort(v.breddegrad), felles::kort(v.lengdegrad), felles::kort(v.tidssone)));

  // 4. The seven header lines DESIGN CONDITIONS … DATA PERIODS are not read.
  for (int i = 0; i < 7 && neste_linje(tekst, pos, linje); ++i) {
  }

  for (auto* serie : {&v.temperatur, &v.relativ_fuktighet, &v.globalstraaling, &v.direktestraaling,
                      &v.diffusstraaling, &v.himmelstraaling, &v.vind})
    serie->reserve(timer_per_aar);

  // 5–6. Data records, up to a full year.
  std::size_t timer = 0;
  while (timer < timer_per_aar && neste_linje(tekst, pos, linje)) {
    if (!linje.empty() && linje.back() == '\r') linje.remove_suffix(1);
    if (trim(linje).empty()) continue;
    del(linje, felt, brukte_felt);
    if (felt.size() < brukte_felt) continue;
    bool lest = true;
    const double temperatur = tall(felt[6], lest);
    v.temperatur.push_back(temperatur);
    v.relativ_fuktighet.push_back(tall(felt[8], lest));
    const double ir = tall(felt[12], lest);
    v.himmelstraaling.push_back(ir < 9999 ? ir : 0);
    v.globalstraaling.push_back(straaling(tall(felt[13], lest)));
    v.direktestraaling.push_back(straaling(tall(felt[14], lest)));
    v.diffusstraaling.push_back(straaling(tall(felt[15], lest)));
    const double vind = tall(felt[21], lest);
    v.vind.push_back(vind < 999 ? vind : 0);
    if (!lest) ++v.timer_med_uleste_felt;
    if (temperatur == 99.9) ++v.timer_uten_temperatur;
    ++timer;
  }

  // 7.
  if (timer < timer_per_aar)
    throw felles::Feil(fmt::format("EPW inneholder {} timer, forventet {}", timer, timer_per_aar));
  return v;
}

double Vaerdata::aarsmiddeltemperatur() const {
  double sum = 0;
  for (double t : temperatur) sum += t;
  return sum / static_cast<double>(temperatur.size());
}

std::array<double, 12> Vaerdata::maanedsmiddeltemperatur() const {
  std::array<double, 12> middel{};
  for (std::size_t m = 0; m < 12; ++m) {
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t i = maanedsgrenser[m]; i < maanedsgrenser[m + 1] && i < temperatur.size(); ++i) {
      sum += temperatur[i];
      ++n;
    }
    middel[m] = n == 0 ? 0 : sum / static_cast<double>(n);
  }
  return middel;
}

double Vaerdata::graddager(double basis) const {
  double sum = 0;
  for (std::size_t start = 0; start < temperatur.size(); start += 24) {
    const auto slutt = std::min(start + 24, temperatur.size());
    double dag = 0;
    for (std::size_t i = start; i < slutt; ++i) dag += temperatur[i];
    const double middel = dag / static_cast<double>(slutt - start);
    if (basis - middel > 0) sum += basis - middel;
  }
  return sum;
}

std::string avkod(std::string_view bytes) {
  if (felles::gyldig_utf8(bytes)) return std::string(bytes);
  return felles::latin1_til_utf8(bytes);
}

}  // namespace lumo::klima
