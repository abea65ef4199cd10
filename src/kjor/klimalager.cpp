#include "kjor/klimalager.hpp"

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "data/datakilde.hpp"
#include "klima/sol.hpp"

namespace lumo::kjor {

namespace {

// One weather year: empty until its first reader has read it.
struct Plass {
  std::mutex laas;
  std::shared_ptr<const klima::Vaerdata> vaerdata;
  uint64_t sist_brukt = 0;
};

}  // namespace

struct Klimalager::Indre {
  std::size_t plasser;
  std::mutex laas;  // guards the members below; never held while a file is read
  std::map<std::string, std::shared_ptr<Plass>> aar;
  uint64_t klokke = 0;

  // The archive and its positions are fetched once, by the first that needs them.
  // A failed download is not tried again for every building of the run.
  std::mutex arkivlaas;
  std::optional<std::filesystem::path> arkiv;
  std::exception_ptr arkivfeil;
  std::optional<std::vector<klima::Kommuneposisjon>> posisjoner;

  const std::filesystem::path& sikret_arkiv() {
    std::lock_guard vakt(arkivlaas);
    if (arkivfeil) std::rethrow_exception(arkivfeil);
    if (!arkiv) {
      try {
        arkiv = klima::sikre_arkiv();
      } catch (...) {
        arkivfeil = std::current_exception();
        throw;
      }
    }
    return *arkiv;
  }

  std::shared_ptr<const klima::Vaerdata> hent(const std::string& nokkel,
                                              const std::function<klima::Vaerdata()>& les) {
    std::shared_ptr<Plass> plass;
    {
      std::lock_guard vakt(laas);
      auto& p = aar[nokkel];
      if (!p) p = std::make_shared<Plass>();
      p->sist_brukt = ++klokke;
      plass = p;
      rydd();
    }
    std::lock_guard vakt(plass->laas);
    if (!plass->vaerdata) {
      // Every alternative of every building using the year shares its sun.
      klima::Vaerdata v = les();
      klima::beregn_soltimer(v);
      plass->vaerdata = std::make_shared<const klima::Vaerdata>(std::move(v));
    }
    return plass->vaerdata;
  }

  // Drops the least recently used years beyond the limit. A year still being read, or
  // held by a building, lives on in its holders.
  void rydd() {
    while (aar.size() > plasser) {
      auto eldst = aar.begin();
      for (auto it = aar.begin(); it != aar.end(); ++it)
        if (it->second->sist_brukt < eldst->second->sist_brukt) eldst = it;
      aar.erase(eldst);
    }
  }
};

Klimalager::Klimalager(std::size_t plasser) : indre_(std::make_unique<Indre>()) {
  indre_->plasser = plasser > 0 ? plasser : 1;
}

Klimalager::~Klimalager() = default;

std::shared_ptr<const klima::Vaerdata> Klimalager::epw(const std::filesystem::path& sti) {
  // The same file named by different relative paths is still one file.
  std::error_code ec;
  const auto absolutt = std::filesystem::absolute(sti, ec);
  const std::string nokkel = "epw:" + (ec ? sti : absolutt.lexically_normal()).string();
  return indre_->hent(nokkel, [&] { return klima::Vaerdata::fra_fil(sti); });
}

std::shared_ptr<const klima::Vaerdata> Klimalager::kommune(std::string_view navn) {
  const std::string nokkel = "kommune:" + data::normaliser_stedsnavn(navn);
  return indre_->hent(nokkel, [&] { return klima::for_kommune(indre_->sikret_arkiv(), navn); });
}

klima::NaermesteKommune Klimalager::naermeste_kommune(double breddegrad, double lengdegrad) {
  const auto& arkiv = indre_->sikret_arkiv();
  const std::vector<klima::Kommuneposisjon>* liste = nullptr;
  {
    std::lock_guard vakt(indre_->arkivlaas);
    if (!indre_->posisjoner) indre_->posisjoner = klima::kommuneposisjoner(arkiv);
    liste = &*indre_->posisjoner;
  }
  return klima::naermeste_kommune(*liste, breddegrad, lengdegrad);
}

}  // namespace lumo::kjor
