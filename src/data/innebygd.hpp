// The reference files compiled into the program (generated at build time).
#pragma once

#include <string_view>
#include <vector>

namespace lumo::data {

struct InnebygdFil {
  std::string_view navn;     // relative name, e.g. "normerte/smaahus.toml"
  std::string_view innhold;
};

const std::vector<InnebygdFil>& innebygde_filer();

// The built-in text of a relative name; empty view when there is none.
std::string_view innebygd(std::string_view navn);

}  // namespace lumo::data
