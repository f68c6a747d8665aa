// Helpers every KSM DTM test program may use beside the family's device-DTM helpers: device accesses
// as the case tables name them, and a slave that lacks some parameters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "simulator/bus/simulated_bus.h"
#include "support/device_dtm_helpers.h"

namespace ksm::test {

// The family's device-DTM test helpers, as the KSM tests name them.
using krn::test::DeviceTypeText;
using krn::test::ProgressPlacingFrame;
using krn::test::ProgressReport;
using krn::test::ReplyElements;
using krn::test::RequestDocument;
using krn::test::TagValue;
using krn::test::WaitUntil;

// An access as a test names it: read or write, slot, index.
struct Access {
  bool write = false;
  int slot = 0;
  int index = 0;
  bool operator==(const Access&) const = default;
};
std::vector<Access> Accesses(const std::vector<sim::AccessRecord>& log);
std::ostream& operator<<(std::ostream& out, const Access& access);

}  // namespace ksm::test

namespace ksm::test {

// A reply row as a case table names it: "tag slot index".
struct ExpectedRow {
  std::u16string tag;
  int slot = 0;
  int index = 0;
};
std::vector<ExpectedRow> ParseRows(const char* rows);

// A device access as a case table names it: "R slot index" or "W slot index value"; for a write
// page "W slot index A<n>" stands for the request's attribute n.
struct ExpectedAccess {
  Access access;
  std::string value;  // a write's value, or "A<n>"
};
std::vector<ExpectedAccess> ParseAccesses(const char* accesses);

// The accesses of a page that reads its rows in row order.
std::vector<ExpectedAccess> ReadsOf(const std::vector<ExpectedRow>& rows);

}  // namespace ksm::test

namespace ksm::test {

// A slave holding the profile's parameters but those at `missing` (slot, index), so that their
// accesses fail.
sim::CSimulatedSlave SlaveWithout(const sim::DeviceProfile& profile,
                                  const std::vector<std::pair<int, int>>& missing);

}  // namespace ksm::test
