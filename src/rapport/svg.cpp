#include "rapport/svg.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "felles/tall.hpp"
#include "felles/tekst.hpp"

namespace lumo::rapport::svg {

namespace {

using felles::fast;
using felles::kort;

std::string d1(double v) { return fast(v, 1); }
std::string d0(double v) { return fast(v, 0); }

std::string rot(int bredde, int hoyde, int skrift) {
  return fmt::format(
      R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {} {}" font-family="sans-serif" font-size="{}">)",
      bredde, hoyde, skrift);
}

constexpr std::array<const char*, 7> karakterfarger = {"#1d7a35", "#4aab3a", "#a8c93a", "#f2d21e",
                                                      "#f2a01e", "#e0661e", "#cf3030"};
constexpr std::array<const char*, 7> bokstaver = {"A", "B", "C", "D", "E", "F", "G"};

// The value axis of the monthly chart and the duration curve: 0 to the top over 242 units.
constexpr double bunn = 258;
constexpr double akselengde = 242;
constexpr double venstre = 58;
constexpr double hoyre = 744;
constexpr double plotbredde = hoyre - venstre;  // 686

double y_for(double verdi, double topp) { return bunn - verdi / topp * akselengde; }
double rutenett_y(int k) { return bunn - k * 60.5; }

std::string rutenettlinje(double y) {
  return fmt::format(R"(<line x1="{}" y1="{}" x2="{}" y2="{}" stroke="#d8d8d8" stroke-width="0.7"/>)",
                     kort(venstre), d1(y), d1(hoyre), d1(y));
}

std::string aksetekst(double x, double y, std::string_view tekst) {
  return fmt::format(R"(<text x="{}" y="{}" text-anchor="middle" fill="#444">{}</text>)", d1(x), d1(y),
                     tekst);
}

std::string grunnlinje() {
  return fmt::format(R"(<line x1="{}" y1="{}" x2="{}" y2="{}" stroke="#444" stroke-width="1"/>)",
                     kort(venstre), d1(bunn), d1(hoyre), d1(bunn));
}

struct Serie {
  const char* navn;
  const char* farge;
  const std::array<double, 12>* verdier;
};

}  // namespace

std::string esc(std::string_view tekst) {
  std::string ut;
  ut.reserve(tekst.size());
  for (const char c : tekst) {
    switch (c) {
      case '&': ut += "&amp;"; break;
      case '<': ut += "&lt;"; break;
      case '>': ut += "&gt;"; break;
      default: ut += c;
    }
  }
  return ut;
}

double skalatopp(double storst) {
  if (!(storst > 0)) return 1;
  const double p = std::pow(10.0, std::floor(std::log10(storst)));
  const double r = storst / p;
  for (const double steg : {1.0, 1.25, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 7.5})
    if (steg >= r) return p * steg;
  return p * 10;
}

std::string karakterstige(const kjor::Resultat& resultat) {
  return karakterstige(resultat.energikarakter);
}

std::string karakterstige(const merking::Energikarakter& karakter) {
  std::string s = rot(470, 240, 11);
  s += fmt::format(R"(<text x="0" y="12" fill="#555">Spesifikk vektet levert energi, kWh/(m²·år) — {}</text>)",
                   esc(karakter.kategorinavn));
  for (std::size_t i = 0; i < 7; ++i) {
    const double y = 24.0 + 30.0 * static_cast<double>(i);
    const double w = 120.0 + 28.0 * static_cast<double>(i);
    s += fmt::format(R"(<rect x="0" y="{}" width="{}" height="{}" rx="3" fill="{}"/>)", d1(y), d1(w), d1(25),
                     karakterfarger[i]);
    s += fmt::format(R"(<text x="12" y="{}" font-size="15" font-weight="bold" fill="#ffffff">{}</text>)",
                     d1(y + 17), bokstaver[i]);
    const std::string omraade =
        i < 6 ? "≤ " + d0(karakter.grenser.at(i)) : "over " + d0(karakter.grenser.at(5));
    s += fmt::format(R"(<text x="36" y="{}" fill="#ffffff">{}</text>)", d1(y + 16), omraade);
    if (karakter.bokstav == bokstaver[i]) {
      s += fmt::format(
          R"(<rect x="-2.5" y="{}" width="{}" height="{}" rx="4" fill="none" stroke="#111" stroke-width="2"/>)",
          d1(y - 2.5), d1(w + 5), d1(30));
      s += fmt::format(
          R"(<text x="{}" y="{}" font-size="13" font-weight="bold" fill="#111">◀ {} kWh/(m²·år)</text>)",
          d1(w + 14), d1(y + 17), d0(karakter.spesifikk_vektet));
    }
  }
  return s + "</svg>";
}

std::string maanedsdiagram(const kjor::Resultat& resultat) {
  return maanedsdiagram(kjor::maanedsverdier(resultat.timeserie, resultat.vaerdata));
}

std::string maanedsdiagram(const kjor::Maanedsverdier& m) {
  const std::array<Serie, 7> serier = {{
      {"Romoppvarming", "#8c2f1f", &m.romoppvarming},
      {"Ventilasjonsvarme", "#c2703d", &m.ventilasjonsvarme},
      {"Varmtvann", "#3f6f8f", &m.varmtvann},
      {"Vifter og pumper", "#6f9ec4", &m.vifter_pumper},
      {"Belysning", "#d8b44a", &m.belysning},
      {"Teknisk utstyr", "#9a9a4a", &m.utstyr},
      {"Kjøling", "#4f8f8f", &m.kjoling},
  }};

  // 1. The scale from the largest month.
  double storst = 0;
  for (std::size_t i = 0; i < 12; ++i) {
    double sum = 0;
    for (const auto& serie : serier) sum += (*serie.verdier)[i];
    storst = std::max(storst, sum);
  }
  const double topp = skalatopp(storst);

  std::string s = rot(760, 300, 10);
  // 2. Grid with value labels.
  for (int k = 0; k <= 4; ++k) {
    const double y = rutenett_y(k);
    s += rutenettlinje(y);
    s += fmt::format(R"(<text x="{}" y="{}" text-anchor="end" fill="#555">{}</text>)", d1(52), d1(y + 3.5),
                     d0(topp * k / 4));
  }
  // 3. Unit and base line.
  s += R"(<text x="4" y="12" fill="#555">kWh</text>)";
  s += grunnlinje();
  // 4–5. One stacked bar and its label per month.
  const double spor = plotbredde / 12;
  for (std::size_t i = 0; i < 12; ++i) {
    const double x = venstre + static_cast<double>(i) * spor;
    const double stolpe_x = x + 0.16 * spor;
    double y = bunn;
    for (const auto& serie : serier) {
      const double h = (*serie.verdier)[i] / topp * akselengde;
      if (!(h > 0.05)) continue;
      y -= h;
      s += fmt::format(R"(<rect x="{}" y="{}" width="{}" height="{}" fill="{}"/>)", d1(stolpe_x), d1(y),
                       d1(0.68 * spor), d1(h), serie.farge);
    }
    s += aksetekst(x + spor / 2, 272, m.maaned[i]);
  }
  // 6. Legend of the series that hold something.
  double x = venstre;
  for (const auto& serie : serier) {
    double aar = 0;
    for (const double v : *serie.verdier) aar += v;
    if (!(aar > 0.5)) continue;
    s += fmt::format(R"(<rect x="{}" y="{}" width="9" height="9" fill="{}"/><text x="{}" y="{}" fill="#333">{}</text>)",
                     d1(x), d1(280), serie.farge, d1(x + 13), d1(288), esc(serie.navn));
    x += 5.3 * static_cast<double>(felles::antall_tegn(serie.navn)) + 16;
  }
  return s + "</svg>";
}

std::string varighetskurve(const kjor::Resultat& resultat) { return varighetskurve(resultat.timeserie); }

std::string varighetskurve(const motor::Timeserie& serie) {
  // 1. Heating power in kW, largest first (values that are not numbers last).
  const std::size_t n = std::min(serie.romoppvarming.size(), serie.ventilasjonsvarme.size());
  std::vector<double> kw(n);
  for (std::size_t i = 0; i < n; ++i) kw[i] = (serie.romoppvarming[i] + serie.ventilasjonsvarme[i]) / 1000;
  std::sort(kw.begin(), kw.end(),
            [](double a, double b) { return a > b || (!std::isnan(a) && std::isnan(b)); });
  // 2.
  const double topp = kw.empty() ? 1 : skalatopp(kw.front());

  std::string s = rot(760, 300, 10);
  // 3. Grid with value labels.
  for (int k = 0; k <= 4; ++k) {
    const double y = rutenett_y(k);
    s += rutenettlinje(y);
    s += fmt::format(R"(<text x="{}" y="{}" text-anchor="end" fill="#555">{}</text>)", d1(52), d1(y + 3.5),
                     d1(topp * k / 4));
  }
  // 4.
  s += R"(<text x="4" y="12" fill="#555">kW</text>)";
  // 5. The curve, every fourth hour.
  std::string d = "M";
  for (std::size_t i = 0; i < n; i += 4)
    d += fmt::format(" {},{}", d1(venstre + static_cast<double>(i) * plotbredde / static_cast<double>(n)),
                     d1(y_for(kw[i], topp)));
  s += fmt::format(R"(<path d="{}" fill="none" stroke="#8c2f1f" stroke-width="1.6"/>)", d);
  // 6. Hour labels.
  for (int k = 0; k <= 4; ++k) s += aksetekst(venstre + k * 171.5, 272, fmt::format("{}", k * 8760 / 4));
  // 7. Base line and caption.
  s += grunnlinje();
  s += fmt::format(R"(<text x="{}" y="{}" text-anchor="middle" fill="#555">timer per år</text>)", d1(401),
                   d1(290));
  return s + "</svg>";
}

}  // namespace lumo::rapport::svg
