// The pages of one device: the page sources built with the device's block layout. The core builds
// its page set once; the dispatchers run a page of it by code on a side's PA utilities.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "devicedtm/family/command_request.h"
#include "devicedtm/family/page_engine.h"
#include "devicedtm/ksm/block_layout.h"
#include "devicedtm/ksm/pages/page_rows.h"
#include "dtmbase/dpv1/profibus_pa_utilities.h"

namespace ksm::pages {

struct Address {
  std::uint8_t slot = 0;
  std::uint8_t index = 0;
  bool operator==(const Address&) const = default;
};

// One device access of a read page: a read, or a write of `value` that selects what a later read
// returns.
struct Access {
  Address address;
  std::optional<std::u16string> value;
};

struct ReadPage {
  std::int32_t code = 0;
  std::vector<Access> accesses;  // in device order
  struct Element {
    std::u16string tag;
    std::size_t read;  // 0-based among the page's reads
  };
  std::vector<Element> reply;  // in reply order
};

struct WriteStep {
  Address address;
  int attribute = 0;
  WriteCondition condition;
};

struct WritePage {
  std::vector<WriteStep> steps;  // in device order
};

struct MonitorEntry {
  std::u16string name;
  std::u16string blockName;
  bool anyBlock = false;
  Address address;
};

struct PageSet {
  std::map<std::int32_t, ReadPage> reads;
  std::map<std::int32_t, WritePage> writes;
  std::vector<MonitorEntry> monitor;
  std::uint8_t transducerSlot = 0;
  bool linearizationDownload = false;
};

inline constexpr std::int32_t kParamValueCode = 41;
inline constexpr std::int32_t kLinearizationDownloadCode = 6;

PageSet BuildPageSet(const BlockLayout& layout);
std::vector<MonitorEntry> BuildMonitor(const BlockLayout& layout);
// The entry a display name (and, where the name stands in several blocks, a block name) chooses.
const MonitorEntry* FindMonitorEntry(const std::vector<MonitorEntry>& monitor, std::u16string_view blockName,
                                     std::u16string_view displayName);

// Run the page of request.m_nCode; false when the device has no page for the code. Single accesses
// that fail stay inside the page; a device that is not connected is neither read nor written. A read
// page sets the reply (read code x 100 and its ViewData text) only once it has read its parameters.
bool RunReadPage(const PageSet& pages, CProfibusPAUtilities& device, const UIRequest& request,
                 krn40::PageReply& reply);
bool RunWritePage(const PageSet& pages, CProfibusPAUtilities& device, const UIRequest& request);

}  // namespace ksm::pages
