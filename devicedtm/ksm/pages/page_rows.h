// The row format of the KSM page sources. A page is data: the parameters it reads or writes by block
// and index, in the order the device sees them, and (read pages) its reply tags in reply order. The
// sources are written once for both pressure transmitters; BuildPageSet turns them into the pages of
// one device with its block layout, dropping what that device lacks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devicedtm/family/page_rows.h"
#include "devicedtm/ksm/block_layout.h"

namespace ksm::pages {

inline constexpr Block PHY = Block::Physical;
inline constexpr Block AI = Block::AnalogInput;
inline constexpr Block TOT = Block::Totalizer;
inline constexpr Block TRD = Block::Transducer;
inline constexpr Block LCD = Block::Display;

// A write that selects what the next read returns (a table entry, a curve operation).
struct Selection {
  Block block;
  std::uint8_t index;
  const char16_t* value;
};

struct ReadRow {
  const char16_t* tag;
  Block block;
  std::uint8_t index;
  Model devices = kBoth;
  int read = 0;  // the row's place among the reads when it differs from the row order; 0: row order
  std::optional<Selection> select = std::nullopt;  // written just before this row's read
};

struct ReadPageSource {
  std::int32_t code;
  Model devices;
  std::vector<ReadRow> rows;      // in reply order
  std::string_view handler = {};  // named where the page writes (a selection), for the log
};

// A write of request attribute `attribute` (1-based) to (block, index), made only when the text of
// the condition's attribute equals its text (or, with equal false, differs from it); attribute 0:
// always.
using family::pages::WriteCondition;

struct WriteRow {
  Block block;
  std::uint8_t index;
  int attribute;
  Model devices = kBoth;
  WriteCondition condition = {};
};

struct WritePageSource {
  std::vector<std::int32_t> codes;  // some pages serve two codes
  std::string_view handler;         // the page's name, for the log
  Model devices;
  std::vector<WriteRow> rows;  // in device order
};

std::vector<ReadPageSource> IdentificationAndSensorPages();    // 1-9
std::vector<ReadPageSource> AnalogInputAndCalibrationPages();  // 10-20
std::vector<ReadPageSource> TotalizerAndOverviewPages();       // 21-28, 42
std::vector<ReadPageSource> DisplayPages();                    // 29-34
std::vector<ReadPageSource> ProcessValuePages();               // 35-40
std::vector<ReadPageSource> SensorDiagnosticsPages();          // 43-48, 51, 53, 54
std::vector<ReadPageSource> CalibrationTrimPages();            // 49, 50, 52, 55-58
std::vector<WritePageSource> WritePageSources();               // every write code but 6

}  // namespace ksm::pages
