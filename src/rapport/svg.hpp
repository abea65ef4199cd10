// The report's three charts, drawn by hand as single-line SVG text: the grade ladder,
// the monthly energy chart and the duration curve of heating power.
#pragma once

#include <string>
#include <string_view>

#include "kjor/resultat.hpp"

namespace lumo::rapport::svg {

// fig-karakter.svg: the seven grades with their limits, the building's own framed.
std::string karakterstige(const kjor::Resultat& resultat);
std::string karakterstige(const merking::Energikarakter& karakter);

// fig-maaned.svg: the month's net energy stacked by post.
std::string maanedsdiagram(const kjor::Resultat& resultat);
std::string maanedsdiagram(const kjor::Maanedsverdier& m);

// fig-varighet.svg: space and ventilation heating sorted in descending order over the year.
std::string varighetskurve(const kjor::Resultat& resultat);
std::string varighetskurve(const motor::Timeserie& serie);

// The top of the value axis for the largest value: a round step (1, 1.25, 1.5, 2, 2.5, 3,
// 4, 5, 7.5 or 10) times a power of ten; 1 when the value is not above 0.
double skalatopp(double storst);

// "&", "<" and ">" as entities; quotes stay.
std::string esc(std::string_view tekst);

}  // namespace lumo::rapport::svg
