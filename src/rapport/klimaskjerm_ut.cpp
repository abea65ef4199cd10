#include "rapport/klimaskjerm_ut.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "felles/tall.hpp"

namespace lumo::rapport::klimaskjerm_ut {

namespace {

using felles::fast;

constexpr const char* veggfarge = "#c2703d";
constexpr const char* vindusfarge = "#3f6f8f";

// The rose: centre and radius of the largest sector.
constexpr double cx = 170, cy = 152, radius = 112;

// The point at `r` from the centre in the compass direction `grader` (0 north, clockwise).
struct Punkt {
  double x, y;
};
Punkt xy(double r, double grader) {
  const double v = grader * std::numbers::pi / 180;
  return {cx + r * std::sin(v), cy - r * std::cos(v)};
}
std::string punkt(double r, double grader) {
  const Punkt p = xy(r, grader);
  return fmt::format("{},{}", fast(p.x, 1), fast(p.y, 1));
}

// A ring sector between radii r1 < r2 over the compass angles a1 < a2.
std::string ringsektor(double r1, double r2, double a1, double a2, const char* farge) {
  std::string d = fmt::format("M{} A{} {} 0 0 1 {} L{}", punkt(r2, a1), fast(r2, 1), fast(r2, 1), punkt(r2, a2),
                              punkt(r1, a2));
  if (r1 > 0.05) d += fmt::format(" A{} {} 0 0 0 {}", fast(r1, 1), fast(r1, 1), punkt(r1, a1));
  return fmt::format(R"(<path d="{} Z" fill="{}" stroke="#ffffff" stroke-width="0.6"/>)", d, farge);
}

std::string tekst_ved(double x, double y, std::string_view tekst, std::string_view anker = "middle",
                      std::string_view farge = "#444", std::string_view ekstra = "") {
  return fmt::format(R"(<text x="{}" y="{}" text-anchor="{}" fill="{}"{}>{}</text>)", fast(x, 1), fast(y, 1), anker,
                     farge, ekstra, tekst);
}

}  // namespace

std::string svg(const modell::Klimaskjerm& k) {
  std::string s =
      R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 760 296" font-family="sans-serif" font-size="10">)";
  // The largest sector fills the radius; areas are drawn true to scale (radius ∝ √areal).
  double storst = 0;
  for (int i = 0; i < modell::antall_sektorer; ++i)
    storst = std::max(storst, k.vegg[static_cast<std::size_t>(i)] + k.vindu[static_cast<std::size_t>(i)]);
  const double skala = storst > 0 ? radius / std::sqrt(storst) : 0;
  s += tekst_ved(0, 12,
                 storst > 0 ? fmt::format("Vegger og vinduer etter himmelretning, m² (ytre ring {} m², indre {} m²)",
                                          fast(storst, 0), fast(storst / 4, 0))
                            : std::string("Ingen vegger eller vinduer"),
                 "start", "#555");

  // Rings at a quarter and the whole of the largest sector, the sector lines and the compass.
  for (const double andel : {0.25, 1.0}) {
    const double r = radius * std::sqrt(andel);
    s += fmt::format(R"(<circle cx="{}" cy="{}" r="{}" fill="none" stroke="#d8d8d8" stroke-width="0.7"/>)",
                     fast(cx, 0), fast(cy, 0), fast(r, 1));
  }
  for (int i = 0; i < modell::antall_sektorer; ++i) {
    const Punkt p = xy(radius, i * 22.5 + 11.25);
    s += fmt::format(R"(<line x1="{}" y1="{}" x2="{}" y2="{}" stroke="#eeeeee" stroke-width="0.5"/>)", fast(cx, 0),
                     fast(cy, 0), fast(p.x, 1), fast(p.y, 1));
  }
  constexpr std::array<const char*, 4> himmel = {"N", "Ø", "S", "V"};
  for (int i = 0; i < 4; ++i) {
    const Punkt p = xy(radius + 20, i * 90.0);
    s += tekst_ved(p.x, p.y + 4, himmel[i], "middle", "#111", R"( font-size="13" font-weight="bold")");
  }

  // The sectors: windows inside, the wall around them, the total at the edge.
  for (int i = 0; i < modell::antall_sektorer; ++i) {
    const double vegg = k.vegg[static_cast<std::size_t>(i)], vindu = k.vindu[static_cast<std::size_t>(i)];
    if (vegg + vindu <= 0) continue;
    const double a1 = i * 22.5 - 10, a2 = i * 22.5 + 10;
    const double r_vindu = skala * std::sqrt(vindu), r_sum = skala * std::sqrt(vegg + vindu);
    if (vindu > 0) s += ringsektor(0, r_vindu, a1, a2, vindusfarge);
    if (vegg > 0) s += ringsektor(r_vindu, r_sum, a1, a2, veggfarge);
    const Punkt p = xy(std::max(r_sum + 9, 22.0), i * 22.5);
    s += tekst_ved(p.x, p.y + 3, fast(vegg + vindu, 0), "middle", "#333", R"( font-size="9")");
  }

  // The bars: every kind of surface in m², on one scale.
  struct Stolpe {
    const char* navn;
    double areal;
    const char* farge;
  };
  const std::array<Stolpe, 6> stolper = {{{"Vegger", k.vegger(), veggfarge},
                                          {"Vinduer og dører", k.vinduer(), vindusfarge},
                                          {"Tak", k.tak, "#8c2f1f"},
                                          {"Gulv", k.gulv, "#9a9a4a"},
                                          {"Mot uoppvarmet", k.mot_uoppvarmet, "#4f8f8f"},
                                          {"Takvinduer (i vinduer)", k.takvinduer, "#6f9ec4"}}};
  double maks = 0;
  for (const auto& st : stolper) maks = std::max(maks, st.areal);
  constexpr double x0 = 520, lengde = 170;
  s += tekst_ved(400, 40, "Klimaskjermen, m²", "start", "#555");
  double y = 56;
  for (const auto& st : stolper) {
    if (&st == &stolper.back() && st.areal <= 0) break;
    const double b = maks > 0 ? st.areal / maks * lengde : 0;
    s += tekst_ved(x0 - 8, y + 10, st.navn, "end", "#333");
    s += fmt::format(R"(<rect x="{}" y="{}" width="{}" height="14" fill="{}"/>)", fast(x0, 0), fast(y, 0), fast(b, 1),
                     st.farge);
    s += tekst_ved(x0 + b + 5, y + 10, fast(st.areal, 0), "start", "#333");
    y += 24;
  }
  y += 14;
  s += fmt::format(R"(<line x1="400" y1="{}" x2="744" y2="{}" stroke="#d8d8d8" stroke-width="0.7"/>)", fast(y - 10, 0),
                   fast(y - 10, 0));
  s += tekst_ved(x0 - 8, y + 6, "Oppvarmet BRA", "end", "#333");
  s += tekst_ved(x0, y + 6, fast(k.oppvarmet_bra, 0) + " m²", "start", "#111", R"( font-weight="bold")");
  y += 20;
  s += tekst_ved(x0 - 8, y + 6, "Oppvarmet volum", "end", "#333");
  s += tekst_ved(x0, y + 6,
                 fast(k.volum, 0) + " m³" + (k.volum_oppgitt ? "" : " (antatt 2,4 m × BRA)"), "start", "#111",
                 R"( font-weight="bold")");
  y += 30;
  s += fmt::format(R"(<rect x="400" y="{}" width="9" height="9" fill="{}"/>)", fast(y - 2, 0), veggfarge);
  s += tekst_ved(413, y + 6, "Vegg", "start", "#333");
  s += fmt::format(R"(<rect x="450" y="{}" width="9" height="9" fill="{}"/>)", fast(y - 2, 0), vindusfarge);
  s += tekst_ved(463, y + 6, "Vinduer og dører, innerst i sektoren", "start", "#333");
  s += "</svg>";
  return s;
}

std::string tekst(const modell::Klimaskjerm& k) {
  std::string t = "\nKlimaskjermen (den oppvarmede delen):\n";
  t += fmt::format("  {:<18} {:>10} {:>10}\n", "Retning", "Vegg m²", "Vindu m²");
  bool noe = false;
  for (int i = 0; i < modell::antall_sektorer; ++i) {
    const double vegg = k.vegg[static_cast<std::size_t>(i)], vindu = k.vindu[static_cast<std::size_t>(i)];
    if (vegg + vindu <= 0) continue;
    noe = true;
    // fmt pads by code points, so "ø" takes one column like any other letter.
    t += fmt::format("  {:<18} {:>10} {:>10}\n", modell::sektornavn(i), fast(vegg, 1), fast(vindu, 1));
  }
  if (!noe) t += "  (ingen vegger eller vinduer)\n";
  t += fmt::format("  {:<18} {:>10} {:>10}\n", "Sum", fast(k.vegger(), 1), fast(k.vinduer() - k.takvinduer, 1));
  const auto linje = [&](std::string_view navn, double verdi, std::string_view enhet) {
    t += fmt::format("  {:<18} {:>10} {}\n", navn, fast(verdi, 1), enhet);
  };
  if (k.takvinduer > 0) linje("Takvinduer", k.takvinduer, "m²");
  linje("Tak", k.tak, "m²");
  linje("Gulv", k.gulv, "m²");
  linje("Mot uoppvarmet", k.mot_uoppvarmet, "m²");
  linje("Oppvarmet BRA", k.oppvarmet_bra, "m²");
  linje("Oppvarmet volum", k.volum, k.volum_oppgitt ? "m³" : "m³ (antatt 2,4 m × BRA)");
  return t;
}

}  // namespace lumo::rapport::klimaskjerm_ut
