// What the Quillon driver server answers: "live list\nread answer". The live list is cut into entries
// and turned into the scan answer as the scan job does; the read answer is converted to bytes and
// carried in a DP-V1 read response as the transaction job does.
#include <algorithm>

#include "com/errors.h"
#include "com/text.h"
#include "dtmbase/channel/conversions.h"
#include "fdt/dpv1/dpv1_xml_builder.h"
#include "fdt/dpv1/dpv1_xml_extractor.h"
#include "fdt/scan/scan_identification.h"
#include "fuzz/targets/fuzz_targets.h"
#include "quillondtm/jobs/live_list.h"

namespace krn::fuzz {

namespace {

// True for text wholly within 0x20 to 0x7E, and for empty text. LiveList compares ident numbers
// only when this holds, while addresses and the entry count must match for any text.
bool Printable(const std::u16string& text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= 0x20 && c < 0x7F; });
}

void LiveList(const std::u16string& list) {
  const auto entries = quillon::ParseLiveList(list);
  if (entries.size() > quillon::kMaxLiveListEntries) Broken("more live-list entries than slaves");
  std::vector<fdt::scan::ScanIdentification> identifications;
  for (const quillon::LiveListEntry& entry : entries) {
    // Broken does not return, so past this line the address has exactly two characters when
    // LiveListAddress converts it.
    if (entry.address.size() != 2 || entry.identNumber.size() != 4) Broken("a live-list entry of odd shape");
    fdt::scan::ScanIdentification identification;
    identification.slaveAddress = quillon::LiveListAddress(entry.address);
    identification.identNumber = entry.identNumber;
    identifications.push_back(std::move(identification));
  }
  // Nothing here catches, so an exception from building or reading the answer leaves the target
  // and ends the run as a crash.
  const auto result =
      fdt::scan::ParseScanIdentifications(fdt::scan::BuildScanIdentifications(identifications));
  if (result.identifications.size() != identifications.size()) Broken("the scan answer lost an entry");
  // Entries are compared by position, so the scan answer must keep their order too; the size check
  // above keeps the index in range.
  for (std::size_t i = 0; i < identifications.size(); ++i) {
    const auto& got = result.identifications[i];
    if (got.slaveAddress != identifications[i].slaveAddress) Broken("the scan answer changed an address");
    if (Printable(identifications[i].identNumber) && got.identNumber != identifications[i].identNumber)
      Broken("the scan answer changed an ident number");
  }
}

void ReadAnswer(const std::u16string& answer) {
  com::Bytes bytes;
  try {
    bytes = CConversions::to_byte_array(answer);
  } catch (const CBaseException&) {
    // A refused conversion is an accepted outcome. Only the conversion stands inside the try
    // block, so an exception from the DP-V1 code below still ends the run.
    return;
  }
  // Two hex digits make one byte: "0A1B" has 4 characters and must give 2 bytes. An answer of odd
  // length can never pass, so the converter has to refuse it.
  if (bytes.size() * 2 != answer.size()) Broken("a read answer converted to another byte count");
  fdt::dpv1::ReadResponse response;
  // Reference, slot and index are fixed; only the byte array varies with the input.
  response.communicationReference = u"{00000000-0000-0000-0000-000000000001}";
  response.slot = 1;
  response.index = 2;
  response.byteArray = com::BytesToHex(bytes);
  const auto back = fdt::dpv1::CDPV1XMLExtractor::ExtractAs<fdt::dpv1::ReadResponse>(
      fdt::dpv1::CDPV1XMLBuilder::Build(response));
  if (back != response) Broken("a read answer changed in its DP-V1 response");
}

}  // namespace

// Without a line feed the whole text is the live list, and the read answer is empty.
void DriverAnswers(Input input) {
  std::u16string list, answer;
  SplitAtLineFeed(Text(input), list, answer);
  LiveList(list);
  ReadAnswer(answer);
}

}  // namespace krn::fuzz
