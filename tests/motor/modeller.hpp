// Small resolved models and weather years for the simulation tests.
#pragma once

#include "klima/epw.hpp"
#include "modell/lost/lost.hpp"

namespace lumo::motor::testmodell {

modell::LostFlate vegg(double areal, double u, double orientering,
                       modell::Masseplassering plass = modell::Masseplassering::fordelt,
                       double kappa = 60000);
modell::LostFlate tak(double areal, double u);
modell::LostFlate gulv_mot_grunn(double areal, double u);
modell::LostFlate vindu(double areal, double u, double orientering, double g = 0.5,
                        double skjermingsfaktor = 1, bool automatisk = false);

// A 120 m² dwelling heated to 21 °C around the clock, natural ventilation, no cooling,
// no airing, no surfaces.
modell::Lost bolig();

// The same with four walls, a roof, a floor on the ground and four windows.
modell::Lost bolig_med_flater();

// A Norwegian-like synthetic weather year (parsed once).
const klima::Vaerdata& vaer();

// A year at constant temperature with no sun, sky radiation from `himmel` (Wh/m²).
klima::Vaerdata konstant_vaer(double temperatur, double himmel = 0);

}  // namespace lumo::motor::testmodell
