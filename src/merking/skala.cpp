#include "merking/skala.hpp"

#include <algorithm>

namespace lumo::merking {

Energikarakter karakter(const data::SkalaKategori& skala, double verdi, double areal) {
  static constexpr char bokstaver[] = "ABCDEFG";
  Energikarakter k;
  k.spesifikk_vektet = verdi;
  k.kategorinavn = skala.navn;
  k.korreksjonsareal = areal;

  // The scale file guarantees six limits and six constants; a record built otherwise
  // still never reads past either list or past the letters.
  const bool korriger = skala.arealkorreksjon && areal > 0;
  const std::size_t antall = std::min<std::size_t>(skala.grenser.size(), 6);
  for (std::size_t i = 0; i < antall; ++i) {
    const bool har_ledd = korriger && i < skala.arealkorreksjon->size();
    k.grenser.push_back(skala.grenser[i] + (har_ledd ? (*skala.arealkorreksjon)[i] / areal : 0.0));
  }

  std::size_t pos = k.grenser.size();  // G unless a limit holds the value
  for (std::size_t i = 0; i < k.grenser.size(); ++i)
    if (verdi <= k.grenser[i] + 1e-9) {
      pos = i;
      break;
    }
  k.bokstav = std::string(1, bokstaver[pos]);
  if (pos > 0) k.til_neste = verdi - k.grenser[pos - 1];
  return k;
}

}  // namespace lumo::merking
