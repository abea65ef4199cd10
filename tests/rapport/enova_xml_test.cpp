// enova-2014.xml: the whole document for a known result, optional parts, escaping.
#include <gtest/gtest.h>

#include "felles/feil.hpp"
#include "hjelp.hpp"
#include "rapport/enova_xml.hpp"
#include "rapportresultat.hpp"
#include "xml_hjelp.hpp"

namespace lumo::rapport {
namespace {

// Counts newline characters; the expected document ends with one, so its 75 newlines are its 75
// lines.
std::size_t antall_linjer(const std::string& tekst) {
  return static_cast<std::size_t>(std::count(tekst.begin(), tekst.end(), '\n'));
}

// Compares the whole document for the shared test result, in which street address and energy
// advisor are left out.
TEST(EnovaXml, HeleDokumentetUtenValgfrieDeler) {
  const std::string forventet = R"(<?xml version="1.0" encoding="UTF-8"?>
<Enheter xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
  <Enhet>
    <Adresser>
      <BygningsAdresse>
        <AdresseInfo>
          <BygningsbeskrivelseFritekst>Testhus</BygningsbeskrivelseFritekst>
        </AdresseInfo>
      </BygningsAdresse>
    </Adresser>
    <Inngangsverdi>
      <Bygningskategori>SMÅHUS</Bygningskategori>
      <Byggeaar>1985</Byggeaar>
      <M2Yttervegger>100</M2Yttervegger>
      <M2Tak>80</M2Tak>
      <M2Gulv>80</M2Gulv>
      <M2VinduDorGlass>30</M2VinduDorGlass>
      <BRAOppvarmet>150</BRAOppvarmet>
      <BRA>150</BRA>
      <M3OppvarmetLuft>360</M3OppvarmetLuft>
      <UYttervegger>0.26</UYttervegger>
      <UTak>0.15</UTak>
      <UGulv>0.10</UGulv>
      <UVinduer>1.30</UVinduer>
      <ArealAndelVinduDorGlass>20.0</ArealAndelVinduDorGlass>
      <NormalisertKuldebro>0.06</NormalisertKuldebro>
      <Lekkasjetall>2.50</Lekkasjetall>
      <TempVirkningsgradVarmegjenvinner>80.00</TempVirkningsgradVarmegjenvinner>
      <VifteeffektLuftmengderIDriftstiden>1.50</VifteeffektLuftmengderIDriftstiden>
      <VentilasjonsluftmengdeIDriftstidenGjSn>1.20</VentilasjonsluftmengdeIDriftstidenGjSn>
      <SettpunkttemperaturOppvarming>21.0</SettpunkttemperaturOppvarming>
      <SettpunkttemperaturKjoling>0.0</SettpunkttemperaturKjoling>
      <Driftstider>
        <Ventilasjon>10</Ventilasjon>
        <Oppvarming>8</Oppvarming>
      </Driftstider>
      <Ventilasjonstype>BALANSERT</Ventilasjonstype>
      <Oppvarmingssystem>Luft–vann-varmepumpe; Panelovner</Oppvarmingssystem>
      <KlimastasjonKilde>Oslo (TMY CERRA 1991-2020)</KlimastasjonKilde>
      <Programvare>
        <Applikasjon>lumo</Applikasjon>
        <Versjon>0.4.2</Versjon>
        <FriBeskrivelse>Dynamisk timesberegning etter NS 3031:2025 / NS-EN ISO 52016-1</FriBeskrivelse>
      </Programvare>
    </Inngangsverdi>
    <Beregningsresultat>
      <NettoEnergibudsjettPrKvm>
        <Romoppvarming>87.6</Romoppvarming>
        <Ventilasjonsvarme>17.5</Ventilasjonsvarme>
        <Varmtvann>26.3</Varmtvann>
        <Vifter>5.8</Vifter>
        <Pumper>0.0</Pumper>
        <Belysning>11.7</Belysning>
        <TekniskUtstyr>17.5</TekniskUtstyr>
        <Romkjoling>0.0</Romkjoling>
        <Ventilasjonskjoling>0.0</Ventilasjonskjoling>
        <TotaltNettoEnergibehov>148.9</TotaltNettoEnergibehov>
      </NettoEnergibudsjettPrKvm>
      <LevertEnergiSpesifiktNormalisertKlima>140.40</LevertEnergiSpesifiktNormalisertKlima>
      <LevertEnergiNormalisertKlima>15060</LevertEnergiNormalisertKlima>
      <ForventetLevertEnergi>
        <LevertEnergi>
          <Elektrisitet>14000</Elektrisitet>
          <Olje>0</Olje>
          <Gass>0</Gass>
          <Fjernvarme>0</Fjernvarme>
          <Biobrensel>1355</Biobrensel>
          <AnnenEnergivare>0</AnnenEnergivare>
          <Totalt>15455</Totalt>
        </LevertEnergi>
      </ForventetLevertEnergi>
      <Energikarakter>C</Energikarakter>
    </Beregningsresultat>
  </Enhet>
</Enheter>
)";
  const std::string tekst = enova_xml::kilde(test::rapportresultat());
  EXPECT_EQ(tekst, forventet);
  // The line count, checked next to the full text, also guards the counts used in the test below.
  EXPECT_EQ(antall_linjer(tekst), 75u);
  EXPECT_TRUE(test::velformet_xml(tekst));
}

TEST(EnovaXml, AdresseRaadgiverKjolingOgTommeFlater) {
  auto r = test::rapportresultat();
  // The name holds & < > " and '; the first four are escaped and the apostrophe stays as it is.
  r.bygning.bygning.navn = "A & B <nord> \"C\" 'D'";
  r.bygning.bygning.adresse = "Storgata 1";
  r.bygning.bygning.energiraadgiver = "Rådgiver & Co";
  r.lost.kjoling = true;
  r.lost.ventilasjonstype = modell::VentilasjonType::naturlig;
  // Removing index 2 removes the roof, so its area is written as 0 and its U-value as 0.00.
  r.lost.flater.erase(r.lost.flater.begin() + 2);  // no roof
  r.klimasted = "Bergen <vest>";
  const std::string tekst = enova_xml::kilde(r);
  // 75 lines plus one Gateadresse line and three Energiradgiver lines gives 79; turning cooling on
  // changes a value but adds no line.
  EXPECT_EQ(antall_linjer(tekst), 79u);
  EXPECT_TRUE(test::velformet_xml(tekst));
  EXPECT_NE(tekst.find("          <Gateadresse>Storgata 1</Gateadresse>\n"
                       "          <BygningsbeskrivelseFritekst>A &amp; B &lt;nord&gt; &quot;C&quot; 'D'</BygningsbeskrivelseFritekst>\n"),
            std::string::npos);
  EXPECT_NE(tekst.find("      </Programvare>\n"
                       "      <Energiradgiver>\n"
                       "        <Navn>Rådgiver &amp; Co</Navn>\n"
                       "      </Energiradgiver>\n"
                       "    </Inngangsverdi>\n"),
            std::string::npos);
  // With cooling on, the model's cooling setpoint 26.0 replaces the 0.0 written when kjoling is
  // off.
  EXPECT_NE(tekst.find("<SettpunkttemperaturKjoling>26.0</SettpunkttemperaturKjoling>"), std::string::npos);
  EXPECT_NE(tekst.find("<Ventilasjonstype>NATURLIG</Ventilasjonstype>"), std::string::npos);
  EXPECT_NE(tekst.find("<M2Tak>0</M2Tak>"), std::string::npos);
  EXPECT_NE(tekst.find("<UTak>0.00</UTak>"), std::string::npos);
  // The site name is escaped and the fixed climate-data suffix is then added unescaped.
  EXPECT_NE(tekst.find("<KlimastasjonKilde>Bergen &lt;vest&gt; (TMY CERRA 1991-2020)</KlimastasjonKilde>"),
            std::string::npos);
}

TEST(EnovaXml, Escaping) {
  EXPECT_EQ(enova_xml::esc("A & B <nord>"), "A &amp; B &lt;nord&gt;");
  EXPECT_EQ(enova_xml::esc("\"x\" 'y'"), "&quot;x&quot; 'y'");
  // Text that already holds an entity is escaped again.
  EXPECT_EQ(enova_xml::esc("&quot;"), "&amp;quot;");
  // Tabs and non-ASCII letters pass through unchanged.
  EXPECT_EQ(enova_xml::esc("æ\tø"), "æ\tø");
}

// skriv replaces an existing file's content entirely, and it throws felles::Feil when the target
// directory does not exist rather than creating it.
TEST(EnovaXml, SkrivErstatterFilen) {
  test::TempKatalog tmp;
  const auto sti = tmp / "enova-2014.xml";
  test::skriv(sti, "gammel");
  enova_xml::skriv(test::rapportresultat(), sti);
  EXPECT_EQ(test::les(sti), enova_xml::kilde(test::rapportresultat()));
  EXPECT_THROW(enova_xml::skriv(test::rapportresultat(), tmp / "mangler" / "enova-2014.xml"), felles::Feil);
}

}  // namespace
}  // namespace lumo::rapport
