#include "kjor/skriv_bygning.hpp"

#include <fmt/format.h>

#include "felles/bufferfil.hpp"
#include "felles/feil.hpp"
#include "kjor/generert.hpp"
#include "modell/toml_bygning.hpp"

namespace lumo::kjor {

namespace {

// A comment must stay on its line and hold no control character but tab (a name from a
// model may carry any byte), or the file would not read back as TOML.
std::string en_linje(std::string tekst) {
  for (char& c : tekst)
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == '\x7f') c = ' ';
  return tekst;
}

}  // namespace

void krev_egen_beskrivelse(const std::filesystem::path& sti) {
  const Utfil hva = undersok(sti, generert_merke);
  if (hva == Utfil::finnes_ikke || hva == Utfil::uendret) return;
  throw felles::Feil(fmt::format(
      "{} er {}, og lumo skriver ikke over den. Velg en annen utdatakatalog med --ut, eller flytt "
      "filen; endringer i en generert beskrivelse tas vare på med «lumo tillegg»",
      sti.string(), hva == Utfil::endret ? "endret etter at lumo skrev den" : "ikke laget av lumo"));
}

std::string kommentarlinje(std::string_view tekst) { return "# " + en_linje(std::string(tekst)) + "\n"; }

namespace {

// Everything above the checksum line.
std::string hode(const std::vector<std::string>& merknader, const std::filesystem::path& kilde,
                 const std::optional<std::filesystem::path>& tillegg) {
  std::string tekst;
  if (tillegg)
    tekst = fmt::format(
        "{} fra «{}» og tilleggsfilen «{}».\n"
        "# Rett i modellen eller i tilleggsfilen; denne filen skrives på nytt ved hver import.\n",
        generert_merke, en_linje(kilde.string()), en_linje(tillegg->string()));
  else
    tekst = fmt::format("{} fra «{}».\n", generert_merke, en_linje(kilde.string()));
  tekst += "# Merknader fra importen:\n";
  for (const auto& m : merknader) tekst += kommentarlinje(m);
  return tekst;
}

}  // namespace

std::string skriv_bygning(const modell::Bygning& bygning, const std::vector<std::string>& merknader,
                          const std::filesystem::path& kilde,
                          const std::optional<std::filesystem::path>& tillegg) {
  // The checksum closes the header, so an import can tell whether the description was
  // edited since.
  const std::string kropp = "\n" + felles::med_kontekst("serialiserer bygningen til TOML",
                                                       [&] { return modell::skriv_toml(bygning); });
  return hode(merknader, kilde, tillegg) + sjekksumlinje(kropp) + kropp;
}

void skriv_bygning_til(const std::filesystem::path& sti, const modell::Bygning& bygning,
                       const std::vector<std::string>& merknader, const std::filesystem::path& kilde,
                       const std::optional<std::filesystem::path>& tillegg) {
  felles::Bufferfil fil(sti);
  const std::string foran = hode(merknader, kilde, tillegg);
  Sjekksum sum;
  fil.skriv(foran);
  fil.skriv(sum.linje());  // a placeholder of the same width
  const auto skriv = [&](std::string_view del) {
    sum.legg_til(del);
    fil.skriv(del);
  };
  skriv("\n");
  felles::med_kontekst("serialiserer bygningen til TOML", [&] { modell::skriv_toml(bygning, skriv); });
  fil.skriv_ved(foran.size(), sum.linje());
  fil.fullfor();
}

}  // namespace lumo::kjor
