/*
 * Builds the read pages, each pairing the parameters to read from the device with the named
 * elements of the reply. Builders take a reply code and a slot, so both AI blocks share one set of
 * rows and both transducers another. Rows passed through InSlot or Fixed are answered in read
 * order; AIBasicSettings and TransducerOverview list reads and reply separately because theirs
 * differ. DevicePages hands ReadPages to the page set it builds once, while ParamValuePage is
 * called for each request with code 35. The code here only describes pages and does no device
 * access itself.
 */
#include "devicedtm/khx70/pages/read_pages.h"

#include <map>
#include <vector>

namespace khx70::pages {
namespace {

using family::pages::Address;
using family::pages::InReadOrder;
using family::pages::kNoRead;
using family::pages::TaggedRead;

constexpr std::int32_t kPhysicalSlot = 1;  // the physical block shares slot 1 with AI block 1
constexpr std::int32_t kTransducer1 = 3, kTransducer2 = 4;
// AI 1 and the physical block both address slot 1 and are told apart by index alone: the AI rows
// here stay at 50 or below, the physical rows start at 118.
constexpr std::int32_t kAI1 = 1, kAI2 = 2;
constexpr std::int32_t kDisplaySlot = 5;

// Called directly when a page's rows cross slots, as in the identification page, which mixes slots
// 1 and 3; InSlot comes through here as well.
ReadPage Fixed(std::int32_t code, std::string_view handler, std::vector<TaggedRead> rows) {
  return InReadOrder(code, handler, {}, std::move(rows));
}

// One parameter row per index of a block's slot, reply in read order.
struct IndexTag {
  std::int32_t index;
  // The tag becomes the element's name in the reply, so changing its spelling changes what the
  // requester receives.
  const char16_t* tag;
};
ReadPage InSlot(std::int32_t code, std::string_view handler, std::int32_t slot,
                const std::vector<IndexTag>& rows) {
  // Adds the slot to each row and keeps the list order, which is also the reply order. For
  // PrimaryValue(15, 4) the result is the single row {4, 24, "PV"}.
  std::vector<TaggedRead> tagged;
  for (const IndexTag& row : rows) tagged.push_back({slot, row.index, row.tag});
  return Fixed(code, handler, std::move(tagged));
}

// --- Transducer pages (slot 3 or 4)
ReadPage TransducerConfiguration(std::int32_t code, std::int32_t slot) {
  // Serves page 3 with slot 3 and page 10 with slot 4. Index 84 can only be read: the matching
  // write page takes the other four parameters and leaves it out.
  return InSlot(code, "ReadTransducerConfiguration", slot,
                {{28, u"MeasuredType"},
                 {84, u"SensorTrdNum"},
                 {30, u"SensorType"},
                 {52, u"ConnectionType"},
                 {50, u"SVAction"}});
}
ReadPage TransducerOutputScale(std::int32_t code, std::int32_t slot) {
  return InSlot(code, "ReadTransducerOutputScale", slot,
                {{78, u"OuputScales"}, {35, u"BiasChannel1"}, {36, u"BiasChannel2"}});
}
// The upper side has the lower indexes: limit 37 and point 79 against 38 and 80.
ReadPage LowerCalibration(std::int32_t code, std::int32_t slot) {
  return InSlot(code, "ReadLowerCalibration", slot,
                {{30, u"SensorType"},
                 {52, u"ConnectionType"},
                 {38, u"LowerSnsLimit"},
                 {80, u"LowerCalibPoint"},
                 {24, u"PV"},
                 {25, u"PVUnit"}});
}
ReadPage UpperCalibration(std::int32_t code, std::int32_t slot) {
  // Shares its type, connection, PV and unit rows with LowerCalibration, so a change to one of
  // those normally belongs in both builders.
  return InSlot(code, "ReadUpperCalibration", slot,
                {{30, u"SensorType"},
                 {52, u"ConnectionType"},
                 {37, u"UpperSnsLimit"},
                 {79, u"UpperCalibPoint"},
                 {24, u"PV"},
                 {25, u"PVUnit"}});
}
ReadPage PrimaryValue(std::int32_t code, std::int32_t slot) {
  return InSlot(code, "ReadPrimaryValue", slot, {{24, u"PV"}});
}

// --- AI pages (slot 1 or 2)
// The output scale (28) is read before the filter time (32) but answered after it.
ReadPage AIBasicSettings(std::int32_t code, std::int32_t slot) {
  // The number in a reply element is a position in the reads list, counted from 0, not a parameter
  // index. AIDamping has 4 and so takes the fifth read, index 32; AIScaleOutput has 3 and takes
  // index 28. Inserting or moving a read means renumbering the reply.
  return {
      .code = code,
      .handler = "ReadAIBasicSettings",
      .selector = {},
      .reads = {{slot, 21}, {slot, 22}, {slot, 30}, {slot, 28}, {slot, 32}},
      .reply = {
          {u"AITarget", 0}, {u"AIActual", 1}, {u"AIChannel", 2}, {u"AIDamping", 4}, {u"AIScaleOutput", 3}}};
}
ReadPage AILimits(std::int32_t code, std::int32_t slot) {
  // The lower alarm limit (43) comes before the lower warning limit (41), so the indexes do not
  // ascend; sorting them would reorder the reply. AIUnit is index 28, the same parameter that
  // AIBasicSettings answers as AIScaleOutput.
  return InSlot(code, "ReadAILimits", slot,
                {{37, u"AIUpperLimAlarm"},
                 {39, u"AIUpperLimWarning"},
                 {43, u"AILowerLimAlarm"},
                 {41, u"AILowerLimWarning"},
                 {35, u"AILimHysteresis"},
                 {28, u"AIUnit"},
                 {23, u"AICurrAlarm"}});
}
ReadPage AIFailSafe(std::int32_t code, std::int32_t slot) {
  return InSlot(code, "ReadAIFailSafe", slot,
                {{28, u"AIUnit"}, {33, u"AIFailSafeType"}, {34, u"AIFailSafeValue"}});
}
ReadPage AISimulate(std::int32_t code, std::int32_t slot) {
  return InSlot(code, "ReadAISimulate", slot, {{50, u"AISimulate"}});
}
ReadPage AIModeBlock(std::int32_t code, std::int32_t slot) {
  return InSlot(code, "ReadAIModeBlock", slot,
                {{21, u"AITarget"}, {22, u"AIActual"}, {26, u"AIOutput"}, {23, u"AIAlarm"}});
}
// An AI block with the transducer that feeds it by default; the channel does not choose it.
ReadPage AIOverview(std::int32_t code, std::int32_t ai, std::int32_t transducer) {
  // Each row names its own slot because the two blocks are interleaved. Page 27, for example,
  // reads index 50 from slot 2, then index 24 from slot 4, then index 30 from slot 2 again. The
  // caller must pair the AI block with its transducer; nothing here checks the pair.
  return Fixed(code, "ReadAIOverview",
               {{ai, 50, u"AISimulate"},
                {transducer, 24, u"AIPrimaryValue"},
                {ai, 30, u"AIChannel"},
                {ai, 27, u"AIPVScale"},
                {transducer, 25, u"AIPVUnit"},
                {ai, 21, u"AIModeBlock"},
                {ai, 32, u"AIDamping"},
                {ai, 33, u"AIFailSafeType"},
                {ai, 34, u"AIFailSafeVal"},
                {ai, 28, u"AIScaleOut"},
                {ai, 26, u"AIOut"},
                {ai, 23, u"AIAlarm"}});
}
ReadPage AIOutput(std::int32_t code, std::int32_t slot) {
  // Gives the last two rows of AIModeBlock under the same tags, without the target and actual
  // mode.
  return InSlot(code, "ReadAIOutput", slot, {{26, u"AIOutput"}, {23, u"AIAlarm"}});
}

// --- Display pages (slot 5): a line is a run of consecutive parameters; line 4 has no "LCDAlphaNum".
ReadPage LCDLine(std::int32_t code, std::string_view handler, std::int32_t firstIndex,
                 std::size_t parameters) {
  // The position of a tag is the parameter's offset from the line's first index, so the order must
  // follow the device's layout.
  static const char16_t* const kLineTags[] = {u"LCDFunctionBlock", u"LCDRelIndex", u"LCDElement",
                                              u"LCDMnemonic",      u"LCDDecPoint", u"LCDAlphaNum"};
  std::vector<IndexTag> rows;
  for (std::size_t k = 0; k < parameters; ++k)
    rows.push_back({firstIndex + static_cast<std::int32_t>(k), kLineTags[k]});
  return InSlot(code, handler, kDisplaySlot, rows);
}

// Transducer 1's values with transducer 2's sensor set-up and scale; the two "WireComp" elements
// name no parameter and always go out empty.
ReadPage TransducerOverview() {
  // The reply below refers to these addresses by position from 0: SensorType2 has 3 and takes {4,
  // 30}, ScaleTRD2 has 9 and takes {4, 78}. SVVal1 and SVVal2 are both values of transducer 1, at
  // indexes 26 and 27, despite the numbers in their names. An address added in the middle shifts
  // every later position.
  const std::vector<Address> reads = {{3, 49}, {3, 30}, {3, 52}, {4, 30}, {4, 52}, {3, 35}, {3, 36},
                                      {3, 28}, {3, 78}, {4, 78}, {3, 26}, {3, 24}, {3, 27}};
  return {.code = 28,
          .handler = "ReadTransducerOverview",
          .selector = {},
          .reads = reads,
          .reply = {{u"SVVal", 0},
                    {u"SensorType1", 1},
                    {u"SensorConn1", 2},
                    {u"WireComp1", kNoRead},
                    {u"SensorType2", 3},
                    {u"SensorConn2", 4},
                    {u"WireComp2", kNoRead},
                    {u"Bias1", 5},
                    {u"Bias2", 6},
                    {u"Meas_Type", 7},
                    {u"ScaleTRD1", 8},
                    {u"ScaleTRD2", 9},
                    {u"SVVal1", 10},
                    {u"PVVal", 11},
                    {u"SVVal2", 12}}};
}

}  // namespace

// The code given to each builder is what a request selects, so it must be unique; the order of the
// list follows the codes only for reading. One parameter may appear under different tags: {1, 140}
// is PHYGSDIdentNumSelector on page 1 and GSDIdentNumber on page 8.
std::vector<ReadPage> ReadPages() {
  return {
      Fixed(1, "ReadIdentification",
            {{kPhysicalSlot, 118, u"PHYTag"},
             {kPhysicalSlot, 126, u"PHYManufacturer"},
             {kPhysicalSlot, 127, u"PHYDeviceID"},
             {kTransducer1, 89, u"TRDOrderingCode"},
             {kPhysicalSlot, 124, u"PHYFirmware"},
             {kPhysicalSlot, 125, u"PHYHardware"},
             {kPhysicalSlot, 128, u"PHYDevSerialNumber"},
             {kTransducer1, 88, u"TRDMainBoardSN"},
             {kPhysicalSlot, 140, u"PHYGSDIdentNumSelector"},
             {kPhysicalSlot, 134, u"PHYWriteProtection"}}),
      family::pages::SerialNumbersPage(),
      TransducerConfiguration(3, kTransducer1),
      TransducerOutputScale(4, kTransducer1),
      LowerCalibration(6, kTransducer1),
      UpperCalibration(7, kTransducer1),
      Fixed(8, "ReadFactorySettings",
            {{kTransducer1, 86, u"BackupRestore"},
             {kPhysicalSlot, 140, u"GSDIdentNumber"},
             {kPhysicalSlot, 135, u"FactoryReset"},
             {kPhysicalSlot, 143, u"USERIdentNumber"},
             {kPhysicalSlot, 145, u"Agile"}}),
      PrimaryValue(9, kTransducer1),
      TransducerConfiguration(10, kTransducer2),
      TransducerOutputScale(11, kTransducer2),
      LowerCalibration(13, kTransducer2),
      UpperCalibration(14, kTransducer2),
      PrimaryValue(15, kTransducer2),
      AIBasicSettings(16, kAI1),
      AILimits(17, kAI1),
      AIFailSafe(18, kAI1),
      AISimulate(19, kAI1),
      AIModeBlock(20, kAI1),
      AIBasicSettings(21, kAI2),
      AILimits(22, kAI2),
      AIFailSafe(23, kAI2),
      AISimulate(24, kAI2),
      AIModeBlock(25, kAI2),
      AIOverview(26, kAI1, kTransducer1),
      AIOverview(27, kAI2, kTransducer2),
      TransducerOverview(),
      LCDLine(29, "ReadLCDLine1", 24, 6),
      LCDLine(30, "ReadLCDLine2", 30, 6),
      LCDLine(31, "ReadLCDLine3", 36, 6),
      LCDLine(32, "ReadLCDLine4", 50, 5),
      InSlot(33, "ReadLCDSwitch", kDisplaySlot, {{48, u"LCDSwitch"}}),
      InSlot(34, "ReadLCDBargraph", kDisplaySlot, {{49, u"LCDBargraph"}}),
      AIOutput(36, kAI1),
      AIOutput(37, kAI2),
  };
}

namespace {

// Read 35's choices: a parameter name and the block names that carry it.
struct ParamChoice {
  const char16_t* parameterName;
  const char16_t* blockName;
  std::int32_t slot;
  std::int32_t index;
};
// Every pair of names occurs once, so the order of the rows does not affect the result. "Out"
// exists only for the analog inputs and the other names only for the transducers, so "Out" with
// "Transducer 1" finds nothing.
constexpr ParamChoice kParamChoices[] = {
    {u"Target Mode", u"Transducer 1", 3, 21},
    {u"Target Mode", u"Transducer 2", 4, 21},
    {u"Sensor Type", u"Transducer 1", 3, 30},
    {u"Sensor Type", u"Transducer 2", 4, 30},
    {u"Sensor Connection", u"Transducer 1", 3, 52},
    {u"Sensor Connection", u"Transducer 2", 4, 52},
    {u"Primary Value", u"Transducer 1", 3, 24},
    {u"Primary Value", u"Transducer 2", 4, 24},
    {u"Secondary Value 1", u"Transducer 1", 3, 26},
    {u"Secondary Value 1", u"Transducer 2", 4, 26},
    {u"Secondary Value 2", u"Transducer 1", 3, 27},
    {u"Secondary Value 2", u"Transducer 2", 4, 27},
    {u"Cal Point Hi", u"Transducer 1", 3, 79},
    {u"Cal Point Hi", u"Transducer 2", 4, 79},
    {u"Cal Point Lo", u"Transducer 1", 3, 80},
    {u"Cal Point Lo", u"Transducer 2", 4, 80},
    {u"Secondary Value", u"Transducer 1", 3, 49},
    {u"Secondary Value", u"Transducer 2", 4, 49},
    {u"Out", u"Analog Input 1", 1, 26},
    {u"Out", u"Analog Input 2", 2, 26},
};

}  // namespace

// The block name comes first in the arguments but second in the table rows. Both arguments have
// the same type, so swapped ones would compile and then match no row. "Transducer 2" with "Cal
// Point Lo" gives a page that reads {4, 80}.
ReadPage ParamValuePage(const std::u16string& blockName, const std::u16string& parameterName) {
  for (const ParamChoice& choice : kParamChoices)
    if (parameterName == choice.parameterName && blockName == choice.blockName)
      return Fixed(35, "ReadParamValue", {{choice.slot, choice.index, u"ParamValue"}});
  // An unmatched pair still yields a page, so the caller needs no separate error path.
  return {.code = 35,
          .handler = "ReadParamValue",
          .selector = {},
          .reads = {},
          .reply = {{u"ParamValue", kNoRead}}};
}

}  // namespace khx70::pages
