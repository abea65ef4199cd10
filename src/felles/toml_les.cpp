#include "felles/toml_les.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "felles/feil.hpp"

namespace lumo::felles::tomlx {

namespace {

std::string posisjon(const toml::source_region& kilde) {
  return fmt::format("linje {}, kolonne {}", kilde.begin.line, kilde.begin.column);
}

std::string typenavn(const toml::node& n) {
  switch (n.type()) {
    case toml::node_type::table: return "tabell";
    case toml::node_type::array: return "liste";
    case toml::node_type::string: return "tekst";
    case toml::node_type::integer: return "heltall";
    case toml::node_type::floating_point: return "tall";
    case toml::node_type::boolean: return "sannhetsverdi";
    default: return "dato/tid";
  }
}

[[noreturn]] void feil_type(const toml::node& n, const Tabell& tab, std::string_view nokkel,
                            std::string_view forventet) {
  feil_ved(&n, tab,
           fmt::format("ugyldig type for «{}»: fant {}, forventet {}", full_nokkel(tab, nokkel),
                       typenavn(n), forventet));
}

[[noreturn]] void mangler(const Tabell& tab, std::string_view nokkel) {
  feil_ved(nullptr, tab, fmt::format("mangler påkrevd nøkkel «{}»", full_nokkel(tab, nokkel)));
}

// The value of an optional reader, or the missing-key error.
template <class T>
T krev(std::optional<T> verdi, const Tabell& tab, std::string_view nokkel) {
  if (!verdi) mangler(tab, nokkel);
  return std::move(*verdi);
}

double som_tall(const toml::node& n, const Tabell& tab, std::string_view nokkel) {
  if (auto f = n.as_floating_point()) {
    // TOML allows nan and inf, but no quantity here can take them: they would only
    // surface later as nonsense results.
    if (!std::isfinite(f->get()))
      feil_ved(&n, tab, fmt::format("«{}» må være et endelig tall", full_nokkel(tab, nokkel)));
    return f->get();
  }
  if (auto i = n.as_integer()) return static_cast<double>(i->get());
  feil_type(n, tab, nokkel, "tall");
}

}  // namespace

toml::table parse(std::string_view tekst) {
  try {
    return toml::parse(tekst);
  } catch (const toml::parse_error& e) {
    throw Feil(fmt::format("{}: {}", posisjon(e.source()), e.description()));
  }
}

Tabell rot(const toml::table& t) { return Tabell{&t, ""}; }

std::string full_nokkel(const Tabell& tab, std::string_view nokkel) {
  if (tab.sti.empty()) return std::string(nokkel);
  return fmt::format("{}.{}", tab.sti, nokkel);
}

void feil_ved(const toml::node* node, const Tabell& tab, std::string melding) {
  const toml::node* sted = node ? node : tab.t;
  const auto& kilde = sted->source();
  if (kilde.begin.line == 0) throw Feil(std::move(melding));
  throw Feil(fmt::format("{}: {}", posisjon(kilde), melding));
}

const toml::node* finn(const Tabell& tab, std::string_view nokkel) { return tab.t->get(nokkel); }

double krev_tall(const Tabell& tab, std::string_view nokkel) {
  return krev(tall(tab, nokkel), tab, nokkel);
}

std::optional<double> tall(const Tabell& tab, std::string_view nokkel) {
  const auto* n = finn(tab, nokkel);
  if (!n) return std::nullopt;
  return som_tall(*n, tab, nokkel);
}

double tall_eller(const Tabell& tab, std::string_view nokkel, double standard) {
  return tall(tab, nokkel).value_or(standard);
}

int64_t krev_heltall(const Tabell& tab, std::string_view nokkel, int64_t min, int64_t maks) {
  return krev(heltall(tab, nokkel, min, maks), tab, nokkel);
}

std::optional<int64_t> heltall(const Tabell& tab, std::string_view nokkel, int64_t min,
                               int64_t maks) {
  const auto* n = finn(tab, nokkel);
  if (!n) return std::nullopt;
  const auto* i = n->as_integer();
  if (!i) feil_type(*n, tab, nokkel, "heltall");
  const int64_t v = i->get();
  if (v < min || v > maks)
    feil_ved(n, tab,
             fmt::format("«{}» = {} er utenfor gyldig område {}–{}", full_nokkel(tab, nokkel), v,
                         min, maks));
  return v;
}

std::string krev_tekst(const Tabell& tab, std::string_view nokkel) {
  return krev(tekst(tab, nokkel), tab, nokkel);
}

std::optional<std::string> tekst(const Tabell& tab, std::string_view nokkel) {
  const auto* n = finn(tab, nokkel);
  if (!n) return std::nullopt;
  const auto* s = n->as_string();
  if (!s) feil_type(*n, tab, nokkel, "tekst");
  return s->get();
}

std::optional<bool> sannhet(const Tabell& tab, std::string_view nokkel) {
  const auto* n = finn(tab, nokkel);
  if (!n) return std::nullopt;
  const auto* b = n->as_boolean();
  if (!b) feil_type(*n, tab, nokkel, "sannhetsverdi");
  return b->get();
}

std::vector<double> krev_tall_liste(const Tabell& tab, std::string_view nokkel,
                                    std::optional<std::size_t> antall) {
  return krev(tall_liste(tab, nokkel, antall), tab, nokkel);
}

std::optional<std::vector<double>> tall_liste(const Tabell& tab, std::string_view nokkel,
                                              std::optional<std::size_t> antall) {
  const auto* n = finn(tab, nokkel);
  if (!n) return std::nullopt;
  const auto* a = n->as_array();
  if (!a) feil_type(*n, tab, nokkel, "liste med tall");
  if (antall && a->size() != *antall)
    feil_ved(n, tab,
             fmt::format("«{}» må ha nøyaktig {} tall, fant {}", full_nokkel(tab, nokkel), *antall,
                         a->size()));
  std::vector<double> ut;
  ut.reserve(a->size());
  for (const auto& e : *a) ut.push_back(som_tall(e, tab, nokkel));
  return ut;
}

std::vector<std::string> tekst_liste(const Tabell& tab, std::string_view nokkel) {
  std::vector<std::string> ut;
  const auto* n = finn(tab, nokkel);
  if (!n) return ut;
  const auto* a = n->as_array();
  if (!a) feil_type(*n, tab, nokkel, "liste med tekster");
  for (const auto& e : *a) {
    const auto* s = e.as_string();
    if (!s) feil_type(e, tab, nokkel, "tekst");
    ut.push_back(s->get());
  }
  return ut;
}

Tabell krev_under(const Tabell& tab, std::string_view nokkel) {
  return krev(under(tab, nokkel), tab, nokkel);
}

std::optional<Tabell> under(const Tabell& tab, std::string_view nokkel) {
  const auto* n = finn(tab, nokkel);
  if (!n) return std::nullopt;
  const auto* t = n->as_table();
  if (!t) feil_type(*n, tab, nokkel, "tabell");
  return Tabell{t, full_nokkel(tab, nokkel)};
}

std::vector<Tabell> tabell_liste(const Tabell& tab, std::string_view nokkel) {
  std::vector<Tabell> ut;
  const auto* n = finn(tab, nokkel);
  if (!n) return ut;
  const auto* a = n->as_array();
  if (!a) feil_type(*n, tab, nokkel, "liste med tabeller");
  for (std::size_t i = 0; i < a->size(); ++i) {
    const auto* t = (*a)[i].as_table();
    if (!t) feil_type((*a)[i], tab, nokkel, "tabell");
    ut.push_back(Tabell{t, fmt::format("{}[{}]", full_nokkel(tab, nokkel), i)});
  }
  return ut;
}

std::vector<Tabell> krev_tabell_liste(const Tabell& tab, std::string_view nokkel) {
  if (!finn(tab, nokkel)) mangler(tab, nokkel);
  return tabell_liste(tab, nokkel);
}

std::size_t krev_valg(const Tabell& tab, std::string_view nokkel,
                      std::span<const std::string_view> gyldige) {
  return krev(valg(tab, nokkel, gyldige), tab, nokkel);
}

std::optional<std::size_t> valg(const Tabell& tab, std::string_view nokkel,
                                std::span<const std::string_view> gyldige) {
  const auto* n = finn(tab, nokkel);
  if (!n) return std::nullopt;
  const auto* s = n->as_string();
  if (!s) feil_type(*n, tab, nokkel, "tekst");
  for (std::size_t i = 0; i < gyldige.size(); ++i)
    if (gyldige[i] == s->get()) return i;
  std::string liste;
  for (std::size_t i = 0; i < gyldige.size(); ++i)
    liste += fmt::format("{}«{}»", i == 0 ? "" : ", ", gyldige[i]);
  feil_ved(n, tab,
           fmt::format("ukjent verdi «{}» for «{}», gyldige verdier: {}", s->get(),
                       full_nokkel(tab, nokkel), liste));
}

void avvis_ukjente(const Tabell& tab, std::span<const std::string_view> kjente) {
  for (const auto& [k, v] : *tab.t)
    if (std::ranges::find(kjente, k.str()) == kjente.end())
      feil_ved(&v, tab, fmt::format("ukjent nøkkel «{}»", full_nokkel(tab, k.str())));
}

}  // namespace lumo::felles::tomlx
