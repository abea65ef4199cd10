// The thermal network of one hour: its elements, the quantities one solve needs, and
// the literal assembly of the dense system.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace lumo::motor {

// Surface heat-transfer coefficients, W/(m²·K), and the fixed quantities of the network.
inline constexpr double h_ci = 2.5;   // inner convective
inline constexpr double h_ri = 5.13;  // inner radiative
inline constexpr double h_ce = 20;    // outer convective
inline constexpr double h_re = 4.14;  // outer radiative
inline constexpr double r_si = 0.1310615989515072;    // 1/7.63 m²·K/W
inline constexpr double r_se = 0.041425020712510356;  // 1/24.14 m²·K/W
inline constexpr double luft_varmekapasitet = 0.3333333333333333;  // Wh/(m³·K)
inline constexpr double tidssteg = 3600;                          // s
inline constexpr double stefan_boltzmann = 5.67e-8;               // W/(m²·K⁴)

// What the outer node of an element faces.
enum class Rand { ute, grunn, uoppvarmet };

// One element of the network: a chain of nodes from the outer to the inner surface.
struct Del {
  std::optional<std::size_t> sone;     // bordering unheated zone
  std::vector<double> kapasiteter;     // J/K per node, outer node first
  std::shared_ptr<const std::vector<double>> innstraaling;  // 8760 values, W/m²
  double areal = 0;                    // m²
  std::size_t forste_node = 0;         // global index of the outer node
  std::size_t antall_noder = 0;        // 5 opaque, 2 window
  double konduktans = 0;               // W/K between neighbouring nodes
  double ytre_konduktans = 0;          // W/K outer node to its boundary
  double b_faktor = 1;
  double absorptans = 0;
  double helning = 0;                  // degrees
  double himmelfaktor = 0;             // view factor to the sky, (1 + cos tilt)/2
  double g_verdi = 0;
  double skjermingsfaktor = 1;
  double horisontfaktor = 1;           // 1 − horizon/90, in [0, 1]
  bool er_vindu = false;
  bool automatisk_skjerming = false;
  Rand mot = Rand::ute;

  std::size_t indre_node() const { return forste_node + antall_noder - 1; }
};

// Everything one solve needs for one hour.
struct Kontekst {
  std::span<const Del> deler;
  std::vector<double> sonetemperaturer;  // °C per unheated zone, this hour
  std::size_t n = 2;                     // node count
  double sum_areal = 0;                  // Σ A_e, windows included
  double c_z = 0;                        // J/K zone air and furnishings
  double h_inf = 0;                      // W/K
  double h_ve = 0;                       // W/K
  double t_tilluft = 0;                  // °C
  double t_ute = 0;                      // °C
  double t_himmel = 0;                   // °C
  double t_grunn = 0;                    // °C, this month
  double t_forrige = 0;                  // °C, air node last hour
  double phi_int = 0;                    // W
  double phi_sol = 0;                    // W
  std::size_t time = 0;

  // Node temperatures at the end of the hour with `phi` W injected at the air node,
  // from the assembled dense system. Fails with the solver's singular-matrix error.
  std::vector<double> los(std::span<const double> forrige, double phi) const;
};

// Temperature the outer node of an element sees this hour: outdoor air and sky weighted
// by the outer coefficients, the ground of the month, or an unheated zone (its own
// temperature when it has one, else last hour's air reduced toward outdoors by the
// b-factor).
inline double ute_randtemperatur(double himmelfaktor, const Kontekst& k) {
  return (h_re * ((1 - himmelfaktor) * k.t_ute + himmelfaktor * k.t_himmel) + h_ce * k.t_ute) /
         24.14;
}
inline double sone_randtemperatur(bool har_sone, std::size_t sone, double b_faktor,
                                  const Kontekst& k) {
  if (har_sone && sone < k.sonetemperaturer.size()) return k.sonetemperaturer[sone];
  return k.t_forrige - b_faktor * (k.t_forrige - k.t_ute);
}
// The boundary by what the outer node faces; the fast solver calls it with its copied
// element data, the dense assembly through randtemperatur.
inline double randtemperatur(Rand mot, double himmelfaktor, bool har_sone, std::size_t sone,
                             double b_faktor, const Kontekst& k) {
  switch (mot) {
    case Rand::ute: return ute_randtemperatur(himmelfaktor, k);
    case Rand::grunn: return k.t_grunn;
    case Rand::uoppvarmet: return sone_randtemperatur(har_sone, sone, b_faktor, k);
  }
  return k.t_ute;
}
double randtemperatur(const Del& del, const Kontekst& k);

// Heat absorbed at the outer node of `del` this hour (opaque elements only), W.
double absorbert_sol(const Del& del, const Kontekst& k);

// Share of the radiative gains landing on the inner surface of `del`, W.
double indre_tilskudd(const Del& del, const Kontekst& k);

// The right-hand side of the air node's equation.
double luftnode_last(const Kontekst& k, double forrige_luft, double phi);

}  // namespace lumo::motor
