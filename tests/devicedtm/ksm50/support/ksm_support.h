// Helpers every KSM DTM test program may use: device types, request documents, the elements of a
// ViewData reply, waiting, and a frame that notes where each progress report falls among the
// device's accesses.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "simulator/bus/simulated_bus.h"
#include "support/recording_frame.h"

namespace ksm::test {

// The device type text the frame passes to InitNew for a device named `name`.
std::u16string DeviceTypeText(const std::u16string& name);
// A request document whose Attribute1..Attribute`count` hold `values`, "None" after them.
std::u16string RequestDocument(const std::vector<std::u16string>& values, std::size_t count);

// One element of a ViewData reply.
struct TagValue {
  std::u16string tag;
  std::u16string value;
  bool operator==(const TagValue&) const = default;
};
// The elements in order. Every element must carry exactly tag, value, enabled "1" and modified "0"
// (no unit); a test fails otherwise.
std::vector<TagValue> ReplyElements(const std::u16string& document);

template <class Condition>
bool WaitUntil(Condition&& condition, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

struct ProgressReport {
  int percent = 0;
  std::size_t accessesBefore = 0;  // device accesses logged when the report came
  bool operator==(const ProgressReport&) const = default;
};

class ProgressPlacingFrame : public krn::test::RecordingFrame {
 public:
  ProgressPlacingFrame(const sim::CSimulatedBus& bus, std::uint8_t address) : bus_(bus), address_(address) {}
  HRESULT OnProgress(const std::u16string& systemTag, const std::u16string& title, short percent,
                     VARIANT_BOOL show) override;
  std::vector<ProgressReport> Reports() const;

 private:
  const sim::CSimulatedBus& bus_;
  const std::uint8_t address_;
  mutable std::mutex mutex_;
  std::vector<ProgressReport> reports_;
};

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
