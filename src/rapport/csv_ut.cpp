#include "rapport/csv_ut.hpp"

#include <string>
#include <vector>

#include "felles/bufferfil.hpp"
#include "felles/csv.hpp"
#include "felles/tall.hpp"
#include "felles/tekst.hpp"
#include "kjor/maaned.hpp"

namespace lumo::rapport::csv_ut {

namespace {

// One record: fields joined by commas, ended by a line feed.
struct Rad {
  std::string tekst;
  void felt(std::string_view f) {
    if (!tekst.empty()) tekst += ',';
    tekst += felles::csv_felt(f);
  }
  void tall(double v, int desimaler) { felt(felles::fast(v, desimaler)); }
};

void skriv_rad(felles::Bufferfil& fil, Rad& rad) {
  rad.tekst += '\n';
  fil.skriv(rad.tekst);
  rad.tekst.clear();
}

}  // namespace

std::string filnavnvennlig(std::string_view sonenavn) {
  std::string ut;
  for (const char32_t c : felles::tegn(sonenavn)) {
    if (c == U'æ' || c == U'Æ' || c == U'å' || c == U'Å')
      ut += 'a';
    else if (c == U'ø' || c == U'Ø')
      ut += 'o';
    else if (c >= 'A' && c <= 'Z')
      ut += static_cast<char>(c - 'A' + 'a');
    else if (c < 0x80 && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
      ut += static_cast<char>(c);
    else if (c >= 0x80 && felles::er_alfanumerisk(c))
      ut += felles::utf8(c);
    else
      ut += '_';
  }
  return ut;
}

void maanedsverdier(const kjor::Resultat& resultat, const std::filesystem::path& sti) {
  const kjor::Maanedsverdier m = kjor::maanedsverdier(resultat.timeserie, resultat.vaerdata);
  felles::Bufferfil fil(sti);
  Rad rad;
  for (const char* navn : {"maaned", "utetemperatur_C", "romoppvarming_kWh", "ventilasjonsvarme_kWh",
                           "varmtvann_kWh", "kjoling_kWh", "vifter_pumper_kWh", "belysning_kWh",
                           "utstyr_kWh", "sum_kWh"})
    rad.felt(navn);
  skriv_rad(fil, rad);
  for (std::size_t i = 0; i < 12; ++i) {
    rad.felt(m.maaned[i]);
    rad.tall(m.utetemperatur[i], 1);
    const double verdier[] = {m.romoppvarming[i], m.ventilasjonsvarme[i], m.varmtvann[i],
                              m.kjoling[i],       m.vifter_pumper[i],     m.belysning[i],
                              m.utstyr[i]};
    double sum = 0;
    for (const double v : verdier) {
      rad.tall(v, 0);
      sum += v;
    }
    rad.tall(sum, 0);
    skriv_rad(fil, rad);
  }
  fil.fullfor();
}

void timeserie(const kjor::Resultat& resultat, const std::filesystem::path& sti) {
  const auto& ts = resultat.timeserie;
  const auto& soner = resultat.lost.soner;
  const std::vector<double>* sol = resultat.solcelle ? &resultat.solcelle->timeverdier : nullptr;

  felles::Bufferfil fil(sti);
  Rad rad;
  for (const char* navn :
       {"time", "maaned", "t_ute_C", "t_inne_C", "t_operativ_C", "sol_horisontal_W_per_m2",
        "soltilskudd_W", "internlast_W", "romoppvarming_W", "ventilasjonsvarme_W", "varmtvann_W",
        "romkjoling_W", "ventilasjonskjoling_W", "vifter_W", "pumper_W", "belysning_W",
        "utstyr_W", "solceller_W"})
    rad.felt(navn);
  for (const auto& sone : soner) rad.felt("t_" + filnavnvennlig(sone.navn) + "_C");
  skriv_rad(fil, rad);

  // Series shorter than the year (which the simulation never delivers) read as 0 rather
  // than past their end.
  auto ved = [](const std::vector<double>& serie, std::size_t i) {
    return i < serie.size() ? serie[i] : 0.0;
  };
  for (std::size_t i = 0; i < klima::timer_per_aar; ++i) {
    rad.felt(std::to_string(i));
    rad.felt(kjor::maanedsnavn[kjor::maaned_av_time(i)]);
    rad.tall(ved(ts.t_ute, i), 2);
    rad.tall(ved(ts.t_inne, i), 2);
    rad.tall(ved(ts.t_operativ, i), 2);
    rad.tall(ved(ts.sol_horisontal, i), 1);
    rad.tall(ved(ts.soltilskudd, i), 1);
    rad.tall(ved(ts.internlast, i), 1);
    rad.tall(ved(ts.romoppvarming, i), 1);
    rad.tall(ved(ts.ventilasjonsvarme, i), 1);
    rad.tall(ved(ts.varmtvann, i), 1);
    rad.tall(ved(ts.romkjoling, i), 1);
    rad.tall(ved(ts.ventilasjonskjoling, i), 1);
    rad.tall(ved(ts.vifter, i), 1);
    rad.tall(ved(ts.pumper, i), 1);
    rad.tall(ved(ts.belysning, i), 1);
    rad.tall(ved(ts.utstyr, i), 1);
    rad.tall(sol ? ved(*sol, i) : 0.0, 1);
    for (std::size_t z = 0; z < soner.size(); ++z)
      rad.tall(z < ts.soner.size() ? ved(ts.soner[z], i) : 0.0, 2);
    skriv_rad(fil, rad);
  }
  fil.fullfor();
}

}  // namespace lumo::rapport::csv_ut
