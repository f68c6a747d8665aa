#include "devicedtm/ksm50/ksm50_device.h"

#include "devicedtm/ksm50/family/ksm_description.h"

namespace ksm50 {
namespace {

using krn40::kNoReport;

constexpr char16_t kModel[] = u"KSM50-P";
constexpr char16_t kBitmap[] = u"KSM50P";

const std::vector<DataSetVariable>& DataSet() {
  static const std::vector<DataSetVariable> table = ksm::KsmDataSet(ksm::kKsm50Layout);
  return table;
}

const std::u16string& InformationTemplate() {
  static const std::u16string text = ksm::InformationTemplate(kModel, kBitmap);
  return text;
}

ksm::KsmDevice Build() {
  ksm::KsmDevice device{{.model = kModel,
                         .dtmName = u"KSM50-P DTM",
                         .vendor = u"Korlen",
                         .dtmVersion = u"1.05",
                         .dtmDate = u"2024-05-17",
                         .deviceVersion = u"1.00",
                         .deviceDate = u"2017-09-01",
                         .classId = com::MakeGuid("37309264-E5D8-4203-AD91-C61982888B98"),
                         .controlProgId = u"PrjKSM50PDTM.UserCntrl",
                         .informationTemplate = &InformationTemplate,
                         .dataSet = &DataSet,
                         .accessLock = &DeviceAccessLock,
                         .readRequestValues = ksm::kReadRequestValues,
                         .writeRequestValues = ksm::kWriteRequestValues,
                         .offlineSaveValues = DataSet().size() - 1,
                         .publishFunctionsOnEveryLanguage = false,
                         .libraryNotification = true,
                         .signalFunctionsOnCommunicationChange = true},
                        u"KSM50PDTM",
                        kBitmap,
                        ksm::kKsm50Layout,
                        {},
                        {}};
  // The upload reads the totalizer channel before its mode and the input scale before its unit.
  ksm::SetTransferCourses(device, DataSet(),
                          {{u"TargetAI", 0},
                           {u"OutScaleAI", kNoReport, 10},
                           {u"ChannelAI"},
                           {u"DampingAI", kNoReport, 20},
                           {u"FailSafeTypeAI"},
                           {u"FailSafeValueAI", kNoReport, 30},
                           {u"TargetTOT"},
                           {u"ChannelTOT", kNoReport, 40},
                           {u"ModeTOT"},
                           {u"UnitTOT", kNoReport, 50},
                           {u"FailSafeTypeTOT"},
                           {u"SetTotalTOT", kNoReport, 60},
                           {u"PresetValueTOT", kNoReport, 70},
                           {u"InputScaleTRD"},
                           {u"InputUnitScaleTRD", kNoReport, 80},
                           {u"OutputUnitScaleTRD"},
                           {u"OutScaleTRD", kNoReport, 90},
                           {u"PrimaryValueTypeTRD"},
                           {u"LinearizationTypeTRD"},
                           {u"FlowLinSqrtTRD"},
                           {u"LowFlowCutOffTRD"},
                           {u"TempUnitTRD", kNoReport, 100}},
                          {{u"TargetAI", 0},
                           {u"OutScaleAI", kNoReport, 10},
                           {u"ChannelAI"},
                           {u"DampingAI", kNoReport, 20},
                           {u"FailSafeTypeAI"},
                           {u"FailSafeValueAI", kNoReport, 30},
                           {u"TargetTOT"},
                           {u"ModeTOT", kNoReport, 40},
                           {u"ChannelTOT"},
                           {u"UnitTOT", kNoReport, 50},
                           {u"FailSafeTypeTOT"},
                           {u"SetTotalTOT", kNoReport, 60},
                           {u"PresetValueTOT"},
                           {u"InputUnitScaleTRD", kNoReport, 70},
                           {u"InputScaleTRD"},
                           {u"OutputUnitScaleTRD", kNoReport, 80},
                           {u"OutScaleTRD"},
                           {u"PrimaryValueTypeTRD"},
                           {u"LinearizationTypeTRD", kNoReport, 90},
                           {u"FlowLinSqrtTRD"},
                           {u"LowFlowCutOffTRD"},
                           {u"TempUnitTRD", kNoReport, 100}});
  return device;
}

}  // namespace

const ksm::KsmDevice& Ksm50Device() {
  static const ksm::KsmDevice device = Build();
  return device;
}

std::mutex& DeviceAccessLock() {
  // Deliberately never deleted: a worker of another instance may still take it while the library
  // shuts down its statics.
  static std::mutex* const lock = new std::mutex;
  return *lock;
}

}  // namespace ksm50
