// The import command: a BIM model (with its supplement) written as a building description.
#include <fmt/format.h>

#include <fstream>
#include <ostream>

#include "felles/feil.hpp"
#include "felles/fil.hpp"
#include "kjor/les_modell.hpp"
#include "kjor/skriv_bygning.hpp"
#include "main/program.hpp"
#include "modell/kontroll/klimaskjerm.hpp"
#include "modell/kontroll/rimelighet.hpp"
#include "rapport/klimaskjerm_ut.hpp"

namespace lumo::main {

namespace {

// Whether the file at `sti` was written by lumo; false also when it cannot be read.
bool generert_av_lumo(const std::filesystem::path& sti) {
  std::ifstream f(sti, std::ios::binary);
  std::string start(kjor::generert_merke.size(), '\0');
  if (!f.read(start.data(), static_cast<std::streamsize>(start.size()))) return false;
  return start == kjor::generert_merke;
}

}  // namespace

void importer(const data::Datakilde& dk, const Import& arg, std::ostream& ut) {
  // 1–2.
  const kjor::Innlest innlest = kjor::les_modell(arg.fil, arg.tillegg);
  const std::filesystem::path utfil =
      arg.ut ? *arg.ut : std::filesystem::path(arg.fil).replace_extension("toml");

  // 3. Never overwrite a description someone may have edited by hand.
  std::error_code ec;
  const bool finnes = std::filesystem::symlink_status(utfil, ec).type() !=
                      std::filesystem::file_type::not_found;
  if (!arg.overskriv && finnes && !ec && !generert_av_lumo(utfil))
    throw felles::Feil(fmt::format(
        "{} er ikke laget av lumo og kan være redigert for hånd. \n"
        "Ta vare på endringene som en tilleggsfil med «lumo tillegg {} {} --ut prosjekt.toml», \n"
        "og importer med «--tillegg prosjekt.toml». Bruk --overskriv for å skrive over.",
        utfil.string(), arg.fil.string(), utfil.string()));

  // 4–5. The whole text first, then one atomic write.
  const std::string tekst = kjor::skriv_bygning(innlest.bygning, innlest.merknader, arg.fil, arg.tillegg);
  felles::med_kontekst(fmt::format("skriver {}", utfil.string()),
                       [&] { felles::skriv_fil_atomisk(utfil, tekst); });
  ut << fmt::format("Skrev {}\n", utfil.string());
  for (const auto& m : innlest.merknader) ut << fmt::format("  • {}\n", m);

  // The envelope at a glance and what cannot be right, before anything is calculated.
  ut << rapport::klimaskjerm_ut::tekst(modell::klimaskjerm(innlest.bygning));
  for (const auto& m : modell::kontroller_rimelighet(innlest.bygning, dk))
    ut << fmt::format("  ! {}: {}\n", m.felt, m.melding);
}

}  // namespace lumo::main
