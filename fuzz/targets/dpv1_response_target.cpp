// The documents a channel answers with: DP-V1 communication messages and the scan identification.
// A document that is read must be written again to one that reads the same.
#include "com/errors.h"
#include "fdt/dpv1/dpv1_xml_builder.h"
#include "fdt/dpv1/dpv1_xml_extractor.h"
#include "fdt/scan/scan_identification.h"
#include "fuzz/targets/fuzz_targets.h"

namespace krn::fuzz {

void Dpv1Response(Input input) {
  using namespace fdt::dpv1;
  const std::u16string document = Text(input);
  try {
    const Message message = CDPV1XMLExtractor::Extract(document);
    if (CDPV1XMLExtractor::Extract(CDPV1XMLBuilder::Build(message)) != message)
      Broken("a DP-V1 message changed on its way through the builder");
  } catch (const CBaseException&) {
  }
  try {
    const fdt::scan::ScanResult result = fdt::scan::ParseScanIdentifications(document);
    const auto again =
        fdt::scan::ParseScanIdentifications(fdt::scan::BuildScanIdentifications(result.identifications));
    if (again.identifications != result.identifications)
      Broken("a scan identification changed on its way through the builder");
  } catch (const CBaseException&) {
  }
}

}  // namespace krn::fuzz
