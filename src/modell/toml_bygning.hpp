// The building description as TOML: decoding, text in field order, and the generic
// value tree that supplements and scenarios are merged on.
#pragma once

#include <toml++/toml.h>

#include <string>
#include <string_view>

#include "modell/bygning.hpp"

namespace lumo::modell {

// Decodes a parsed document. Errors name the line, column and key when the tree came
// from text; unknown keys are rejected at the top level and in [rapport].
Bygning bygning_fra_tre(const toml::table& tre);

// The description as TOML text: tables in the fixed order [bygning], [klima], [[flate]],
// [[sone]], [grunn], [[vindu]], …, [[scenario]], [rapport]; keys in field order, defaulted
// keys written, absent ones and empty lists left out. Reading the text back gives the
// same description bit for bit. Throws a Feil on text that is not valid UTF-8.
std::string skriv_toml(const Bygning& bygning);

// The description as a generic value tree (tables keep their keys sorted by bytes), with
// the same omissions as skriv_toml.
toml::table til_tre(const Bygning& bygning);

// A value tree as TOML text in its sorted key order: plain keys first, then sub-tables
// and arrays of tables under their headers.
std::string skriv_tre(const toml::table& tre);

// One TOML value as inline text (floats in shortest round-trip form that stays a float).
std::string toml_verdi(const toml::node& verdi);

// A float as a TOML float: shortest round-trip digits, always with "." or an exponent.
std::string toml_flyttall(double verdi);

// A string as a TOML basic string with quotes and escapes.
std::string toml_streng(std::string_view tekst);

}  // namespace lumo::modell
