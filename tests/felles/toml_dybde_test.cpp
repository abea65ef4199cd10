// The nesting bound that keeps a hostile TOML text from overflowing the stack.
#include <gtest/gtest.h>

// GCC 12 warns falsely about "literal" + std::string temporaries (its bug 105329).
#pragma GCC diagnostic ignored "-Wrestrict"

#include <string>

#include "data/datakilde.hpp"
#include "felles/feil.hpp"
#include "felles/toml_les.hpp"
#include "hjelp.hpp"
#include "inndata/toml_inn.hpp"
#include "modell/bygning.hpp"

namespace lumo {
namespace {

std::string gjentatt(const std::string& del, std::size_t n, const std::string& skille = ".") {
  std::string ut;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) ut += skille;
    ut += del;
  }
  return ut;
}

std::string feil_fra(const std::string& tekst) {
  try {
    felles::tomlx::parse(tekst);
  } catch (const felles::Feil& e) {
    return e.what();
  }
  return "";
}

TEST(TomlDybde, DypeNoklerOgTabellerAvvisesMedLinje) {
  const std::string dyp = gjentatt("a", 50000);
  const struct {
    std::string tekst;
    std::string linje;
  } tilfeller[] = {
      {"x = 1\n" + dyp + " = 1\n", "linje 2"},
      {"[" + dyp + "]\n", "linje 1"},
      {"[[" + dyp + "]]\n", "linje 1"},
      {"# kommentar\n\n[" + gjentatt("b", 20) + "]\n" + gjentatt("c", 20) + " = 1\n", "linje 4"},
      {"a = { " + gjentatt("b", 40) + " = 1 }\n", "linje 1"},
      {"a = " + std::string(300, '[') + std::string(300, ']') + "\n", "linje 1"},
      {"a = " + gjentatt("{ b = ", 300, "") + "1" + std::string(300, '}') + "\n", "linje 1"},
      {dyp, "linje 1"},  // no "=": still refused before the parser sees it
  };
  for (const auto& t : tilfeller) {
    const std::string melding = feil_fra(t.tekst);
    EXPECT_NE(melding.find(t.linje + ": nøkler, tabeller og lister er nestet dypere enn 32 nivåer"),
              std::string::npos)
        << t.tekst.substr(0, 60) << " → " << melding;
  }
}

TEST(TomlDybde, VanligeFilerGaarIgjennom) {
  const std::string tilfeller[] = {
      "[[scenario]]\n[scenario.endringer]\n[[scenario.endringer.sone]]\n"
      "[[scenario.endringer.sone.flate]]\n[[scenario.endringer.sone.flate.lag]]\nx.y = 1\n",
      "a = \"" + gjentatt("a", 1000) + "\"\n",                    // dots inside a string
      "'" + gjentatt("a", 100) + "' = 1\n",                       // a quoted key
      "a = [" + gjentatt("1.5", 1000, ", ") + "]\n",              // floats in an array
      "a = \"\"\"\n" + gjentatt("x", 100) + "\n\"\"\"\nb.c = 1\n",  // multi-line string
      "a = {}\nb = { c = [1.5, 2.5], d = { e = 1 } }\n" + gjentatt("f", 30) + " = 2\n",
      "a = [\n  1.5, # " + gjentatt("k", 100) + "\n  2.5,\n]\n",
  };
  for (const auto& t : tilfeller) EXPECT_EQ(feil_fra(t), "") << t.substr(0, 80);
}

// Outside strings and comments TOML is ASCII; other characters are refused before the
// parser sees them (toml++ 3.3 has undefined behaviour on some of them).
TEST(TomlDybde, IkkeAsciiUtenforTekstAvvises) {
  EXPECT_EQ(feil_fra("# Bjørkås\nnavn = \"Bjørkås\" # ø\nt = \"\"\"\nø\n\"\"\"\n"), "");
  EXPECT_EQ(feil_fra("a = 1\nbø = 2\n"),
            "linje 2, kolonne 2: tegnet «ø» kan bare stå i en tekst i anførselstegn eller i en "
            "kommentar");
  EXPECT_EQ(feil_fra("t = \"\"\"\n\n\"\"\" ¡\n"),
            "linje 3, kolonne 5: tegnet «¡» kan bare stå i en tekst i anførselstegn eller i en "
            "kommentar");
  EXPECT_NE(feil_fra("a = \xff\n").find("en byte som ikke er gyldig UTF-8"), std::string::npos);
  // A quote inside a bare value does not start a string: the parser reads on over it.
  EXPECT_NE(feil_fra("a = 19\x0e\"å\"\n").find("tegnet «å»"), std::string::npos);
  EXPECT_NE(feil_fra("a = [1, \"x\"å]\n").find("tegnet «å»"), std::string::npos);
  EXPECT_NE(feil_fra("a = 0.=\"å\"\n").find("tegnet «å»"), std::string::npos);
  EXPECT_NE(feil_fra("a = 1[\"å\"]\n").find("tegnet «å»"), std::string::npos);
  // Nor after a backslash in a string, nor first after a line-ending backslash.
  EXPECT_EQ(feil_fra("a = \"x\\ø\"\n"),
            "linje 1, kolonne 8: tegnet «ø» kan ikke stå etter en omvendt skråstrek (\\)");
  EXPECT_EQ(feil_fra("a = \"\"\"x\\\n   \n  ø\"\"\"\n"),
            "linje 3, kolonne 3: tegnet «ø» kan ikke begynne teksten etter en linjeskjøt (\\ "
            "sist på linjen)");
  EXPECT_EQ(feil_fra("a = \"\"\"x\\\n  b ø\\n\\\\\"\"\"\nb = \"æ\\u00e6\"\n"), "");
}

// Every reader of TOML files goes through the bound: description, supplement, data file.
TEST(TomlDybde, HverLeserAvviserDypNesting) {
  test::TempKatalog kat;
  const std::string dyp = "[" + gjentatt("a", 50000) + "]\n";
  test::skriv(kat / "bygning.toml", dyp);
  test::skriv(kat / "tillegg.toml", dyp);
  test::skriv(kat / "vekting.toml", dyp);
  const auto melding = [](auto&& f) -> std::string {
    try {
      f();
    } catch (const felles::Feil& e) {
      return felles::feilrapport(e);
    }
    return "";
  };
  for (const std::string& m :
       {melding([&] { modell::les_bygning(kat / "bygning.toml"); }),
        melding([&] { inndata::les_tillegg(kat / "tillegg.toml"); }),
        melding([&] { data::Datakilde{kat.sti}.vekting(); })})
    EXPECT_NE(m.find("linje 1: nøkler, tabeller og lister er nestet dypere"), std::string::npos)
        << m;
}

}  // namespace
}  // namespace lumo
