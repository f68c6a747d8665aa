/*
 * Reads a scan answer into a ScanResult: the document is loaded, the list element is found below
 * the root, its two attributes are copied and the DP entries are converted in document order.
 * Names are compared without their prefix, so the prefixes an answer chooses do not matter. A
 * malformed document, a missing list or a bad entry leaves by exception, so the caller gets no
 * partial result.
 */
#include <optional>

#include "com/errors.h"
#include "com/text.h"
#include "fdt/qualified_name.h"
#include "fdt/scan/scan_identification.h"
#include "xml/dom.h"

namespace fdt::scan {
namespace {

std::optional<std::u16string> AttributeByLocalName(const xml::Node& element, std::u16string_view localName) {
  for (auto& [name, value] : element.Attributes()) {
    if (LocalNameOf(name) == localName) return value;
  }
  return std::nullopt;
}

// Looks at direct children only and answers the first match, or an empty node that tests as false.
xml::Node ChildByLocalName(const xml::Node& element, std::u16string_view localName) {
  for (const xml::Node& child : element.ChildElements()) {
    if (child.LocalName() == localName) return child;
  }
  return {};
}

// The attribute of the entry's child element; `required` ones raise 545 when missing.
std::optional<std::u16string> IdValue(const xml::Node& entry, std::u16string_view element,
                                      std::u16string_view attribute, bool required) {
  auto value = AttributeByLocalName(ChildByLocalName(entry, element), attribute);
  if (!value && required) {
    THROW_BASE_EXCEPTION(ERR_MISSING_ATTRIBUTE, u"Scan entry without " + std::u16string(element) + u"/@" +
                                                    std::u16string(attribute));
  }
  return value;
}

ScanIdentification ReadEntry(const xml::Node& entry) {
  ScanIdentification id;
  // With required set, a missing value throws inside IdValue, so there is a value to dereference;
  // an attribute that is present but empty still passes.
  const std::u16string address = *IdValue(entry, u"IdAddress", u"slaveAddress", true);
  // The bounds are those of uint8_t, so the cast below loses nothing: 126 is stored, 256 is
  // refused.
  const auto number = com::ParseDecimalStrict(address, 0, 255);
  if (!number) THROW_BASE_EXCEPTION(ERR_INVALID_XML, u"Scan entry with the slave address '" + address + u"'");
  id.slaveAddress = static_cast<std::uint8_t>(*number);
  id.identNumber = *IdValue(entry, u"IdTypeID", u"identNumber", true);
  id.busProtocol = IdValue(entry, u"IdBusProtocol", u"busProtocol", false).value_or(std::u16string());
  return id;
}

}  // namespace

ScanResult ParseScanIdentifications(const std::u16string& document) {
  xml::Document dom;
  xml::ParseError error;
  if (!dom.LoadXml(document, &error)) {
    THROW_BASE_EXCEPTION(ERR_INVALID_XML, u"Scan answer is not well-formed: " + error.description);
  }
  const xml::Node root = dom.DocumentElement();
  // Another root yields an empty node and so ends in the same error as a missing list.
  const xml::Node list =
      root.LocalName() == u"FDT" ? ChildByLocalName(root, u"ScanIdentifications") : xml::Node{};
  if (!list) THROW_BASE_EXCEPTION(ERR_INVALID_XML, u"Scan answer without FDT/ScanIdentifications");
  ScanResult result;
  result.busCategory = AttributeByLocalName(list, u"busCategory").value_or(std::u16string());
  result.resultState = AttributeByLocalName(list, u"resultState").value_or(std::u16string());
  for (const xml::Node& entry : list.ChildElements()) {
    if (entry.LocalName() == u"ScanIdentification_DP") result.identifications.push_back(ReadEntry(entry));
  }
  return result;
}

}  // namespace fdt::scan
