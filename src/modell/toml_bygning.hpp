// The building description as TOML: decoding, text in field order, and the generic
// value tree that supplements and scenarios are merged on.
#pragma once

#include <toml++/toml.h>

#include <functional>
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

// The same without [[flate]] and [[vindu]], the lists that grow with a model, and one
// surface or window alone: so a large description can be written an entry at a time.
toml::table til_tre_uten_flater(const Bygning& bygning);
toml::table til_tre(const Flate& flate);
toml::table til_tre(const Vindu& vindu);

// skriv_toml in pieces: `ut` gets the text a little at a time, never the value tree of
// every surface and window at once.
void skriv_toml(const Bygning& bygning, const std::function<void(std::string_view)>& ut);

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
