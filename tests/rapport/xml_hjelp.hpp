// Reading output back with libxml2 to check that it is well-formed XML.
#pragma once

#include <libxml/parser.h>

#include <string>

namespace lumo::test {

// True when libxml2 reads `tekst` as a well-formed document (network and entities off).
inline bool velformet_xml(const std::string& tekst) {
  xmlDocPtr dok = xmlReadMemory(tekst.data(), static_cast<int>(tekst.size()), "utdata.xml", "UTF-8",
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  const bool ok = dok != nullptr;
  xmlFreeDoc(dok);
  return ok;
}

}  // namespace lumo::test
