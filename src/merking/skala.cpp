#include "merking/skala.hpp"

namespace lumo::merking {

Energikarakter karakter(const data::SkalaKategori& skala, double verdi, double areal) {
  static constexpr char bokstaver[] = "ABCDEFG";
  Energikarakter k;
  k.spesifikk_vektet = verdi;
  k.kategorinavn = skala.navn;
  k.korreksjonsareal = areal;

  const bool korriger = skala.arealkorreksjon && areal > 0;
  for (std::size_t i = 0; i < skala.grenser.size(); ++i)
    k.grenser.push_back(skala.grenser[i] + (korriger ? (*skala.arealkorreksjon)[i] / areal : 0.0));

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
