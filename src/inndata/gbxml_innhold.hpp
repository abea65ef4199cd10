// What the streaming pass over a gbXML file collects: the definitions the description
// is built from. Internal to the gbXML import.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lumo::inndata::gbxml {

using Punkt = std::array<double, 3>;

struct Materiale {
  double tykkelse = 0;      // m
  double ledningsevne = 0;  // W/(mK)
  double r_verdi = 0;       // m²K/W
  double tetthet = 0;       // kg/m³
  double varmekapasitet = 0;  // J/(kgK)
};

struct Konstruksjon {
  std::optional<double> u_verdi;
  std::optional<std::string> navn;
  std::vector<std::string> lag;  // layer ids in order
};

struct Vindustype {
  std::optional<double> u_verdi;
  std::optional<double> g_verdi;  // SolarHeatGainCoeff
  std::optional<std::string> navn;
};

// The size of a surface or an opening as the file gives it.
struct Maal {
  std::optional<double> areal;
  double bredde = 0, hoyde = 0;
  std::vector<Punkt> polygon;
};

struct Aapning {
  std::string id, type, vindustype;  // id, openingType, windowTypeIdRef
  std::string konstruksjon;          // constructionIdRef: doors and other opaque openings
  Maal maal;
};

struct RaaFlate {
  std::string navn;  // id, or its own Name when that is not empty
  std::string type, konstruksjon;  // surfaceType, constructionIdRef
  std::optional<double> asimut, helning;
  Maal maal;
  std::vector<Aapning> aapninger;
};

struct Innhold {
  std::unordered_map<std::string, Materiale> materialer;
  std::unordered_map<std::string, std::vector<std::string>> lag;  // layer id → material ids
  std::unordered_map<std::string, Konstruksjon> konstruksjoner;
  std::unordered_map<std::string, Vindustype> vindustyper;
  std::vector<std::pair<double, double>> rom;  // area and volume of each Space
  std::optional<std::string> bygningstype, bygningsnavn;
  std::optional<std::string> lengdeenhet;  // the root's lengthUnit
  std::vector<RaaFlate> flater;            // in file order
};

// Reads UTF-8 XML text in one pass with external entities, DTD loading and network
// access off. Error: "gbXML er ikke gyldig XML: …".
Innhold samle(std::string_view tekst);

}  // namespace lumo::inndata::gbxml
