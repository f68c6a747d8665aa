/*
 * Builds the write pages, which map a request's numbered attributes to parameter addresses. InSlot
 * numbers attributes by list position for pages within one slot; AIModeBlock and the ident number
 * page spell out their rows because they need another order or a flag on a single value. Write
 * codes are numbered apart from read codes: transducer 1's configuration is read by code 3 and
 * written by code 2.
 */
#include "devicedtm/khx70/pages/write_pages.h"

#include <map>
#include <vector>

namespace khx70::pages {
namespace {

using family::pages::Address;
using family::pages::WriteValue;

// Passed as a page's skipNone flag: with kSkipNone a "None" attribute is left unwritten throughout
// the page, with kWriteAll only where a value's own last flag is true.
constexpr bool kSkipNone = true, kWriteAll = false;
constexpr std::int32_t kDisplaySlot = 5;

// Attribute k (from 1) to the k-th index of `slot`, in list order.
WritePage InSlot(std::int32_t code, std::string_view handler, std::int32_t slot,
                 const std::vector<std::int32_t>& indexes, bool skipNone) {
  std::vector<WriteValue> writes;
  int attribute = 1;
  // Attributes count from 1, so for AILimits attribute 3 goes to index 43 and attribute 4 to 41.
  // Reordering the list changes which attribute reaches which parameter.
  for (std::int32_t index : indexes) writes.push_back({{slot, index}, attribute++, {}, false});
  return {code, handler, {}, skipNone, std::move(writes)};
}

WritePage TransducerConfiguration(std::int32_t code, std::int32_t slot) {
  // Follows the order of the configuration read page, less index 84.
  return InSlot(code, "WriteTransducerConfiguration", slot, {28, 30, 52, 50}, kSkipNone);
}
WritePage TransducerOutputScale(std::int32_t code, std::int32_t slot) {
  return InSlot(code, "WriteTransducerOutputScale", slot, {78, 35, 36}, kWriteAll);
}
// The lower alarm limit (43) before the lower warning limit (41), as the limits page reads them.
WritePage AILimits(std::int32_t code, std::int32_t slot) {
  return InSlot(code, "WriteAILimits", slot, {37, 39, 43, 41, 35}, kWriteAll);
}
// The target mode (Attribute2) goes first, then the output (Attribute1).
WritePage AIModeBlock(std::int32_t code, std::int32_t slot) {
  return {code, "WriteAIModeBlock", {}, kWriteAll, {{{slot, 21}, 2, {}, false}, {{slot, 26}, 1, {}, false}}};
}
WritePage LCDLine(std::int32_t code, std::string_view handler, std::int32_t firstIndex,
                  std::int32_t parameters) {
  std::vector<std::int32_t> indexes;
  // First index 50 with 5 parameters sends attributes 1 to 5 to indexes 50 to 54.
  for (std::int32_t k = 0; k < parameters; ++k) indexes.push_back(firstIndex + k);
  return InSlot(code, handler, kDisplaySlot, indexes, kSkipNone);
}

}  // namespace

// The basic settings list 21, 30, 32, 28 follows the reply order of the read page without the
// actual mode (22), not its read order.
std::vector<WritePage> WritePages() {
  return {
      InSlot(1, "WriteTag", 1, {118}, kSkipNone),
      TransducerConfiguration(2, 3),
      TransducerOutputScale(3, 3),
      TransducerConfiguration(5, 4),
      TransducerOutputScale(6, 4),
      InSlot(8, "WriteLowerCalibrationPoint", 3, {80}, kWriteAll),
      InSlot(9, "WriteUpperCalibrationPoint", 3, {79}, kWriteAll),
      InSlot(10, "WriteLowerCalibrationPoint", 4, {80}, kWriteAll),
      InSlot(11, "WriteUpperCalibrationPoint", 4, {79}, kWriteAll),
      InSlot(12, "WriteAIBasicSettings", 1, {21, 30, 32, 28}, kWriteAll),
      AILimits(13, 1),
      InSlot(14, "WriteAIFailSafe", 1, {33, 34}, kWriteAll),
      InSlot(15, "WriteAISimulate", 1, {50}, kWriteAll),
      AIModeBlock(16, 1),
      InSlot(17, "WriteAIBasicSettings", 2, {21, 30, 32, 28}, kWriteAll),
      AILimits(18, 2),
      InSlot(19, "WriteAIFailSafe", 2, {33, 34}, kWriteAll),
      InSlot(20, "WriteAISimulate", 2, {50}, kWriteAll),
      AIModeBlock(21, 2),
      InSlot(22, "WriteBackupRestore", 3, {86}, kWriteAll),
      // Only the user ident number is left unwritten as "None".
      {23,
       "WriteIdentNumber",
       {},
       kWriteAll,
       {{{1, 140}, 1, {}, false}, {{1, 143}, 2, {}, true}, {{1, 145}, 3, {}, false}}},
      InSlot(24, "WriteFactoryReset", 1, {135}, kWriteAll),
      LCDLine(25, "WriteLCDLine1", 24, 6),
      LCDLine(26, "WriteLCDLine2", 30, 6),
      LCDLine(27, "WriteLCDLine3", 36, 6),
      LCDLine(28, "WriteLCDLine4", 50, 5),
      InSlot(29, "WriteLCDSwitch", kDisplaySlot, {48}, kSkipNone),
      InSlot(30, "WriteLCDBargraph", kDisplaySlot, {49}, kSkipNone),
      InSlot(31, "WriteTransducerIndex85", 3, {85}, kWriteAll),
      InSlot(32, "WriteSensorType", 3, {30}, kWriteAll),
  };
}

}  // namespace khx70::pages
