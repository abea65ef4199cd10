// What each fuzz harness does with one input. Shared by the libFuzzer entry points in
// this directory and by the regression test that replays the corpus and every crasher.
//
// Each function must end normally or with a felles::Feil; anything else (a crash, a
// sanitizer report, another exception, a broken invariant) is a finding.
#pragma once

#include <string_view>

namespace lumo::fuzz {

// A building description: decode, check, resolve, and the checks that follow resolution.
void bygning(std::string_view tekst);
// A supplement merged onto the example building, and used as a scenario's changes.
void tillegg(std::string_view tekst);
// A data file; the first byte picks which (materials, heat pumps, scale, weighting,
// normative inputs, climate correction).
void datafil(std::string_view tekst);
// An EPW weather year and its derived figures.
void epw(std::string_view tekst);
// A Vectorworks spreadsheet (CSV) and a gbXML file: imported and checked as the import
// command does; what it would write must read back as the same building, and is checked
// and resolved as `beregn` does.
void regneark(std::string_view tekst);
void gbxml(std::string_view tekst);
// An IFC model (the STEP reader and the IFC import), likewise.
void ifc(std::string_view tekst);

}  // namespace lumo::fuzz
