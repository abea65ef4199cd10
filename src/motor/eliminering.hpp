// Fast solution of the hourly network. Every element is a chain that touches the rest
// only at the air and radiant nodes, and the chains' matrices are the same all year,
// so each chain is factorised once and eliminated onto those two nodes. An hour then
// costs one pass over the chains; each solve after that is a 2×2 system, because only
// the air node's ventilation conductance and load change within the hour.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "motor/nettverk.hpp"

namespace lumo::motor {

// Air and radiant node temperatures of one solve.
struct Luftpar {
  double luft = 0;
  double straaling = 0;
  double operativ() const { return (luft + straaling) / 2; }
};

// The year's factorised chains and the reduced 2×2 system they leave at the air and
// radiant nodes, plus the current hour's part of it.
struct Eliminering {
  struct Kjede {
    std::size_t forste = 0, antall = 0;
    double konduktans = 0;
    double c = 0, d = 0;               // inner-surface couplings to air and radiant node
    std::array<double, 5> kap{};       // C_j/Δt
    std::array<double, 5> invers{};    // 1/pivot of the factorised chain
    std::array<double, 5> ledd{};      // K/previous pivot (forward elimination)
    std::array<double, 5> respons{};   // chain response to a unit flow at the inner node
    // Copies of the element's boundary data, to keep the hourly pass in one cache line run.
    double ytre_konduktans = 0;
    double absorpsjon = 0;             // A_e · absorptance, 0 for windows
    double andel = 0;                  // A_e / ΣA
    double himmelfaktor = 0;
    double b_faktor = 1;
    const double* innstraaling = nullptr;
    std::size_t sone = 0;
    bool har_sone = false;
    Rand mot = Rand::ute;
  };
  std::vector<Kjede> kjeder;
  double s00_deler = 0;  // the air node's diagonal after elimination, without C_z, H_inf, H_ve
  double s01 = 0, s11 = 0;

  // Of the current hour: the chains' solutions with the air and radiant nodes at 0 K.
  std::vector<double> grunnlosning;
  double p0 = 0, p1 = 0;
};

// True when the network is well inside the range where elimination and the dense
// solver agree, and the dense solver cannot meet a vanishing pivot.
bool kan_elimineres(std::span<const Del> deler, double c_z, double h_inf);

// Factorises every chain once for the year; `n` is the network's node count.
Eliminering elimineringsgrunnlag(std::span<const Del> deler, std::size_t n);

// Prepares the hour of `k` from the node temperatures of the previous hour.
void ny_time(Eliminering& e, const Kontekst& k, std::span<const double> forrige);

// Air and radiant node with `phi` W at the air node, under the conductance and supply
// temperature currently in `k`.
Luftpar los(const Eliminering& e, const Kontekst& k, double forrige_luft, double phi);

// Every node temperature for the given air and radiant node of this hour.
void fyll_noder(const Eliminering& e, Luftpar par, std::span<double> noder);

}  // namespace lumo::motor
