// Supplements and scenarios: partial descriptions merged onto a building, and the
// difference that turns an imported model into a finished description.
//
// All of it works on the generic TOML value tree of a description; decoding the merged
// tree is what finally checks the result.
#pragma once

#include <toml++/toml.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "modell/bygning.hpp"

namespace lumo::inndata {

// The supplement's [import] table.
struct Importvalg {
  std::vector<std::string> uoppvarmede_rom;  // room-name patterns the IFC import treats as unheated
};

// A read supplement file.
struct Tillegg {
  toml::table verdi;  // the document without its [import] table: what is merged
  Importvalg import;
};

// Reads a supplement. Errors: "leser {sti}", "tolker {sti}", "tolker [import] i {sti}".
Tillegg les_tillegg(const std::filesystem::path& sti);
// The same from the file's text; `navn` names it in the messages.
Tillegg tillegg_fra_tekst(std::string_view tekst, std::string_view navn);

// Whether `navn` matches `monster`, a glob whose only wildcard is "*" (bytewise,
// case-sensitive).
bool passer(std::string_view monster, std::string_view navn);

// The name an array element is matched by: its string `navn`, else its string `type`.
std::optional<std::string> oppforingsnavn(const toml::node& verdi);

// Merges `endring` into `maal` in place: tables key by key, arrays element by element
// matched by name or "*" pattern, with "slett = true" removing; anything else replaced.
// Patterns that matched nothing are appended to `umatchede`.
void flett(toml::table& maal, const toml::table& endring, std::vector<std::string>& umatchede);

// The building with a supplement's `verdi` merged onto it, and the unmatched patterns.
std::pair<modell::Bygning, std::vector<std::string>> flett_tillegg(const modell::Bygning& bygning,
                                                                   const toml::table& endring);

// The building of one alternative: the scenario's changes merged onto the description.
modell::Bygning slaa_sammen_scenario(const modell::Bygning& bygning,
                                     const modell::Scenario& scenario);

// The change that turns `modell` into `beskrivelse` (empty when equal), and one note per key
// the model has and the description lacks.
std::pair<toml::table, std::vector<std::string>> differanse(const toml::table& modell,
                                                            const toml::table& beskrivelse);

// One step of the difference; `sti` is the dotted path of the value ("" at the top).
// Null when nothing is to change.
std::unique_ptr<toml::node> diff_verdi(const toml::node& modell, const toml::node& beskrivelse,
                                       const std::string& sti, std::vector<std::string>& notater);

// Exact equality of two values: floats by value (NaN never equal), arrays in order,
// tables by key set and values.
bool like_verdier(const toml::node& a, const toml::node& b);

}  // namespace lumo::inndata
