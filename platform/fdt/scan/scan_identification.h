// The FDT PROFIBUS scan-identification answer: which slaves a bus scan found. The communication
// side builds it, the frame side reads it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fdt::scan {

inline constexpr std::u16string_view kScanIdentNamespace = u"x-schema:FDTProfibusScanIdentSchema.xml";
inline constexpr std::u16string_view kProfibusIdentNamespace = u"x-schema:FDTProfibusIdentSchema.xml";
inline constexpr std::u16string_view kDataTypesNamespace = u"x-schema:FDTDataTypesSchema.xml";
// The FDT bus category of PROFIBUS DP-V1.
inline constexpr std::u16string_view kProfibusBusCategory = u"036D1499-387B-11D4-86E1-00E0987270B9";
inline constexpr std::u16string_view kProtocolDP = u"protocol_DP";

struct ScanIdentification {
  std::uint8_t slaveAddress = 0;
  std::u16string identNumber;  // four hex characters, high byte first, as the live list gave them
  std::u16string busProtocol{kProtocolDP};
  bool operator==(const ScanIdentification&) const = default;
};

struct ScanResult {
  std::u16string busCategory;
  std::u16string resultState;
  std::vector<ScanIdentification> identifications;
};

// The answer document: an FDT root with one DevScanId:ScanIdentifications (bus category PROFIBUS,
// resultState "final") holding one ScanIdentification_DP per entry, in order, each with IdAddress,
// IdTypeID and IdBusProtocol. Empty text when the starting document cannot be loaded. Throws
// ComError when the document object cannot be created.
std::u16string BuildScanIdentifications(const std::vector<ScanIdentification>& identifications);

// Reads an answer; elements and attributes are matched by local name, so another writer's prefixes
// are accepted. Throws CBaseException ERR_INVALID_XML (526) for a text that is not such a document
// or an address that is not a decimal from 0 to 255, ERR_MISSING_ATTRIBUTE (545) for an entry
// without address or ident number.
ScanResult ParseScanIdentifications(const std::u16string& document);

}  // namespace fdt::scan
