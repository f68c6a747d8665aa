/*
 * Turns scan results into an XML answer text. A fixed skeleton is parsed into a tree, each result
 * is appended to its list as one entry with three child elements, and the tree is serialised back
 * to text.
 */
#include "com/text.h"
#include "fdt/scan/scan_identification.h"
#include "xml/dom.h"

namespace fdt::scan {
namespace {

// The answer starts from this text, which fixes the namespace prefixes every reader of such answers
// has been given so far.
std::u16string StartingDocument() {
  // The constants go in verbatim between single quotes, so none of them may hold an apostrophe, an
  // ampersand or a less-than sign.
  return u"<?xml version='1.0' ?><FDT xmlns:DevScanId='" + std::u16string(kScanIdentNamespace) +
         u"' xmlns:profibusident='" + std::u16string(kProfibusIdentNamespace) + u"' xmlns:fdt='" +
         std::u16string(kDataTypesNamespace) + u"'>\t  <DevScanId:ScanIdentifications fdt:busCategory='" +
         std::u16string(kProfibusBusCategory) + u"' resultState='final' /></FDT>";
}

void AppendIdElement(xml::Node& parent, const char16_t* element, const char16_t* attribute,
                     const std::u16string& value) {
  parent.AppendElement(element, std::u16string(kScanIdentNamespace)).SetAttribute(attribute, value);
}

}  // namespace

std::u16string BuildScanIdentifications(const std::vector<ScanIdentification>& identifications) {
  xml::Document document;
  // An empty answer means the skeleton did not parse; an empty input still gives a full document
  // whose list has no entries.
  if (!document.LoadXml(StartingDocument())) return {};
  xml::Node list = document.SelectSingleNode(u"//DevScanId:ScanIdentifications");
  for (const ScanIdentification& id : identifications) {
    xml::Node entry =
        list.AppendElement(u"DevScanId:ScanIdentification_DP", std::u16string(kScanIdentNamespace));
    AppendIdElement(entry, u"DevScanId:IdAddress", u"profibusident:slaveAddress",
                    com::FormatDecimal(id.slaveAddress));
    AppendIdElement(entry, u"DevScanId:IdTypeID", u"profibusident:identNumber", id.identNumber);
    AppendIdElement(entry, u"DevScanId:IdBusProtocol", u"profibusident:busProtocol", id.busProtocol);
  }
  return document.Xml();
}

}  // namespace fdt::scan
