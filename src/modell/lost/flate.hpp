// Resolution of one opaque surface: U-value, heat capacity, tilt, reduction factor
// and, for ground contact, the NS-EN ISO 13370 equivalent U-value.
#pragma once

#include <string>
#include <vector>

#include "data/datakilde.hpp"
#include "modell/bygning.hpp"
#include "modell/lost/lost.hpp"

namespace lumo::modell::lost {

// Resolves `flate` on its own (no ground treatment, no zone). `periode` is the matched
// building period or null. Assumptions are appended to `forutsetninger`.
// Throws felles::Feil for a non-positive area, a missing U-value without a period,
// or an unknown material.
LostFlate los_flate(const Flate& flate, const data::Materialer& materialer,
                    const data::Periode* periode, std::vector<Forutsetning>& forutsetninger);

// Resolves `flate`, one of the sibling surfaces `flater` (the heated part's, or one
// zone's own), and appends one or two entries to `resultat`: a partly buried wall is
// split into an above-ground and a below-ground part. `sonenavn` holds the zone names
// (empty for a zone's own surfaces); `lambda` is the ground conductivity, W/(m·K).
void los_flate_med_grunn(const Flate& flate, const std::vector<Flate>& flater,
                         const data::Materialer& materialer, const data::Periode* periode,
                         const std::vector<std::string>& sonenavn, double lambda,
                         std::vector<LostFlate>& resultat,
                         std::vector<Forutsetning>& forutsetninger);

// The areal heat capacity of a mass class, J/(m²K) (ISO 52016-1 table B.14).
double varmekapasitet(Masseklasse klasse);

// Equivalent U-value of a floor on the ground: characteristic dimension `b_merket` (m),
// depth `dybde` (m), construction U `u_c`, ground conductivity `lambda`.
double u_gulv_mot_grunn(double b_merket, double dybde, double u_c, double lambda);

// Equivalent U-value of the buried part of a wall `dybde` (m) deep, with the wall's own
// U `u_w` and the reference floor's U `u_f`.
double u_vegg_mot_grunn(double dybde, double u_w, double u_f, double lambda);

}  // namespace lumo::modell::lost

namespace lumo::modell {
using lost::los_flate;
using lost::los_flate_med_grunn;
}  // namespace lumo::modell
