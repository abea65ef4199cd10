// The command line: its declaration and the parsed result.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace lumo::main {

struct Beregn {
  std::filesystem::path fil;  // the first of `filer`
  std::vector<std::filesystem::path> filer;  // one, or a portfolio of several
  std::optional<std::filesystem::path> ut;
  bool ingen_pdf = false;
  bool enova_xml = false;
  bool ingen_timeserie = false;
  bool uten_scenarier = false;
  std::optional<std::filesystem::path> tillegg;
  unsigned jobber = 0;  // threads at work at once; 0: one per processor core
};

struct Import {
  std::filesystem::path fil;
  std::optional<std::filesystem::path> tillegg;
  std::optional<std::filesystem::path> ut;
  bool overskriv = false;
};

struct TilleggAv {
  std::filesystem::path modell;
  std::filesystem::path bygning;
  std::optional<std::filesystem::path> ut;
  bool overskriv = false;
};

struct Klima {
  bool liste = false;
  std::optional<std::string> kommune;
};

struct Skala {
  std::string kategori = "smaahus";
  double areal = 160;
};

using Kommando = std::variant<Beregn, Import, TilleggAv, Klima, Skala>;

struct Cli {
  std::optional<std::filesystem::path> data;
  Kommando kommando;
};

inline constexpr const char* navn = "lumo";
inline constexpr const char* versjon = "0.4.2";

// Parses the arguments. Help, version and usage errors are printed here (help and
// version to `ut`, errors with usage to `feil`); the result is then the exit status.
std::variant<Cli, int> tolk_kommandolinje(int argc, const char* const* argv, std::ostream& ut,
                                          std::ostream& feil);

}  // namespace lumo::main
