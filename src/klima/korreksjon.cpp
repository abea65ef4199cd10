#include "klima/korreksjon.hpp"

#include <cmath>

#include <fmt/format.h>

#include "systemer/budsjett.hpp"

namespace lumo::klima {

bool er_referanseklima(std::string_view sted) {
  return data::normaliser_stedsnavn(sted) == data::normaliser_stedsnavn("Oslo");
}

Korrigering korrigering(std::string sted, double faktor, const systemer::Energibudsjett& budsjett,
                        double oppvarmet_bra) {
  double klimaavhengig = 0;
  for (const systemer::Energipost& post : budsjett.poster)
    if (post.klimaavhengig) klimaavhengig += post.tilfort;
  const double lokalt = klimaavhengig / oppvarmet_bra;
  return Korrigering{std::move(sted), faktor, lokalt, lokalt / faktor};
}

std::string merknad_uten_faktor(std::string_view sted) {
  return fmt::format(
      "Fant ingen klimakorrigeringsfaktor for «{}». Energiytelsen er oppgitt i lokalt klima og "
      "er ikke sammenlignbar med energimerkeskalaen.",
      sted);
}

std::optional<Korrigering> klimakorrigering(std::string_view sted, data::Kategori kategori,
                                            const data::Datakilde& datakilde,
                                            const systemer::Energibudsjett& budsjett,
                                            double oppvarmet_bra,
                                            std::vector<std::string>& merknader) {
  if (er_referanseklima(sted)) return std::nullopt;
  const std::optional<double> faktor = datakilde.klimakorreksjon().faktor(sted, kategori);
  // A factor outside 0.1–10 in an override table cannot normalise anything (published
  // factors lie near 1; a factor near 0 makes the grade infinite); it counts as no factor.
  if (!faktor || !(*faktor >= 0.1 && *faktor <= 10)) {
    merknader.push_back(merknad_uten_faktor(sted));
    return std::nullopt;
  }
  return korrigering(std::string(sted), *faktor, budsjett, oppvarmet_bra);
}

}  // namespace lumo::klima
