/*
 * Turns one shared table of device variables into a model's data set, and that data set into the
 * rows and orders of its whole-set transfers. KsmDataSet picks the rows a layout has and gives
 * them their slots; MakeKsmDevice packs identity and data set into a device whose transfer is
 * still empty; SetTransferCourses then fills that device. Position ties the parts together: a
 * variable's transfer row is its data-set row less one, so reordering the table moves both.
 */
#include <stdexcept>

#include "devicedtm/ksm/ksm_device.h"

namespace ksm {
namespace {

// A row names a block instead of a slot, so one table serves both layouts. The default is hex
// text, two digits to a byte: OutScaleAI has 22 digits for its 11 bytes, so length and default
// change together.
struct VariableRow {
  const char16_t* name;
  const char16_t* defaultValue;
  Block block;
  std::uint8_t index;
  std::size_t bytes;  // the parameter's length
  Model devices = kBoth;
};

// The data-set order of the KSM50-P; the KSM51-P keeps the rows its blocks and model have, in the
// same order. Defaults decode as: Auto mode, 2000.0 / 0.0 mmH2O (4 °C), m³, °C, zeros elsewhere.
constexpr VariableRow kVariables[] = {
    {u"TargetAI", u"08", Block::AnalogInput, 21, 1},
    {u"OutScaleAI", u"44FA000000000000047E00", Block::AnalogInput, 28, 11},
    {u"ChannelAI", u"0000", Block::AnalogInput, 30, 2},
    {u"DampingAI", u"00000000", Block::AnalogInput, 32, 4},
    {u"FailSafeTypeAI", u"00", Block::AnalogInput, 33, 1},
    {u"FailSafeValueAI", u"00000000", Block::AnalogInput, 34, 4},
    {u"TargetTOT", u"08", Block::Totalizer, 21, 1},
    {u"ModeTOT", u"00", Block::Totalizer, 30, 1},
    {u"ChannelTOT", u"0000", Block::Totalizer, 28, 2},
    {u"UnitTOT", u"040A", Block::Totalizer, 27, 2},
    {u"FailSafeTypeTOT", u"00", Block::Totalizer, 31, 1},
    {u"SetTotalTOT", u"00", Block::Totalizer, 29, 1},
    {u"PresetValueTOT", u"00000000", Block::Totalizer, 32, 4},
    {u"InputUnitScaleTRD", u"047E", Block::Transducer, 46, 2},
    {u"InputScaleTRD", u"44FA000000000000", Block::Transducer, 50, 8},
    {u"OutputUnitScaleTRD", u"047E", Block::Transducer, 35, 2},
    {u"OutScaleTRD", u"44FA000000000000", Block::Transducer, 51, 8},
    {u"PrimaryValueTypeTRD", u"0000", Block::Transducer, 36, 2},
    {u"LinearizationTypeTRD", u"00", Block::Transducer, 49, 1},
    {u"FlowLinSqrtTRD", u"00000000", Block::Transducer, 53, 4, kKsm50},
    {u"LowFlowCutOffTRD", u"00000000", Block::Transducer, 52, 4, kKsm50},
    {u"TempUnitTRD", u"03E9", Block::Transducer, 44, 2},
};

}  // namespace

// The library and bitmap names are kept as views, so the text behind them must outlive the device.
// With the KSM data sets, 23 variables on the KSM50-P give 22 offline save values and 14 on the
// KSM51-P give 13, PVTypeTRD being taken off.
KsmDevice MakeKsmDevice(const KsmModel& model, const std::vector<DataSetVariable>& (*dataSet)(),
                        const std::u16string& (*informationTemplate)(), std::mutex& (*accessLock)()) {
  return KsmDevice{{.model = model.model,
                    .dtmName = model.dtmName,
                    .dtmVersion = u"1.05",
                    .dtmDate = u"2024-05-17",
                    .deviceDate = model.deviceDate,
                    .classId = model.classId,
                    .controlProgId = model.controlProgId,
                    .informationTemplate = informationTemplate,
                    .dataSet = dataSet,
                    .accessLock = accessLock,
                    .readRequestValues = kReadRequestValues,
                    .writeRequestValues = kWriteRequestValues,
                    .offlineSaveValues = dataSet().size() - 1},
                   model.library,
                   model.bitmap,
                   model.layout,
                   {},
                   {}};
}

void SetTransferCourses(KsmDevice& device, const std::vector<DataSetVariable>& dataSet,
                        const std::vector<NamedStep>& upload, const std::vector<NamedStep>& download) {
  // Row k of the transfer is data-set variable k + 1 (PVTypeTRD never reaches the device).
  auto rowOf = [&](const char16_t* name) {
    // Starting at 1 makes a step that names PVTypeTRD throw, just like one for a variable the
    // device lacks, such as TargetTOT on the KSM51-P.
    for (std::size_t row = 1; row < dataSet.size(); ++row)
      if (dataSet[row].name == name) return row - 1;
    throw std::out_of_range("no such data-set variable");
  };
  device.transfer.clear();
  for (std::size_t row = 1; row < dataSet.size(); ++row) {
    const DataSetVariable& variable = dataSet[row];
    device.transfer.push_back({.name = variable.name,
                               .slot = variable.address->slot,
                               .index = variable.address->index,
                               .uploadProgressBefore = family::kNoReport,
                               .downloadProgressAfter = family::kNoReport,
                               .bytes = variable.bytes});
  }
  device.uploadOrder.clear();
  for (const NamedStep& step : upload) {
    const std::size_t k = rowOf(step.name);
    device.uploadOrder.push_back(k);
    device.transfer[k].uploadProgressBefore = step.before;
    device.transfer[k].uploadProgressAfter = step.after;
  }
  for (std::size_t n = 0; n < download.size(); ++n) {
    const std::size_t k = rowOf(download[n].name);
    // Step n must name row n: at n = 6 that is TargetTOT on the KSM50-P but InputUnitScaleTRD on
    // the KSM51-P.
    if (k != n) throw std::invalid_argument("the download writes in data-set order");
    device.transfer[k].downloadProgressBefore = download[n].before;
    device.transfer[k].downloadProgressAfter = download[n].after;
  }
}

std::vector<DataSetVariable> KsmDataSet(const BlockLayout& layout) {
  std::vector<DataSetVariable> table{PVTypeTRDVariable()};
  for (const VariableRow& row : kVariables) {
    // The two tests catch different rows on the KSM51-P: the seven totalizer rows serve both
    // models but have slot 0, while FlowLinSqrtTRD and LowFlowCutOffTRD have a slot but the wrong
    // model bit. That leaves 13 of the 22 rows.
    if (!layout.Serves(row.devices) || !layout.Has(row.block)) continue;
    table.push_back(DeviceVariable(row.name, row.defaultValue,
                                   Dpv1Address{layout.SlotOf(row.block), row.index}, row.bytes));
  }
  return table;
}

}  // namespace ksm
