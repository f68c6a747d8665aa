/*
 * Builds the one description of the KSM50-P that the module's class list and each core instance
 * share, and the lock that keeps their device access apart. The fixed texts, class identifier and
 * block layout are joined at first use with two transfer lists. The description carries the
 * address of the lock function, not the lock, and the core calls that function when a transfer
 * starts.
 */
#include "devicedtm/ksm50/ksm50_device.h"

namespace ksm50 {
namespace {

using family::kNoReport;

// The model is a template argument of MakeModelDevice, so it has to stay a compile-time constant:
// a value read at run time would not compile here. The layout named last must match the variables
// in the transfer lists below, because the core builds its pages from the device's layout while
// the transfers follow the lists.
constexpr ksm::KsmModel kModel{u"KSM50-P",
                               u"KSM50-P DTM",
                               u"2017-09-01",
                               com::MakeGuid("37309264-E5D8-4203-AD91-C61982888B98"),
                               u"PrjKSM50PDTM.UserCntrl",
                               u"KSM50PDTM",
                               u"KSM50P",
                               ksm::kKsm50Layout};

}  // namespace

// Both lists name the same 22 variables, and the first is the upload's. They differ in two pairs:
// the second has ModeTOT before ChannelTOT and InputUnitScaleTRD before InputScaleTRD. A variable
// added to one list belongs in the other too. An entry may carry up to two report values, and
// kNoReport fills the first place when only the second is used. The values rise from 0 to 100
// along each list but sit on different variables: 70 is on PresetValueTOT in the first and on
// InputUnitScaleTRD in the second.
const ksm::KsmDevice& Ksm50Device() {
  // The upload reads the totalizer channel before its mode and the input scale before its unit.
  static const ksm::KsmDevice device = ksm::MakeModelDevice<kModel>(&DeviceAccessLock,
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
  // The static is built by the first caller, and the language makes simultaneous first callers
  // wait until it is complete. Later calls return the same object.
  return device;
}

// A std::mutex is not recursive, so code that runs inside a page access or a transfer must not
// take this lock again on the same thread. A second instance that starts a download during
// another's upload waits here until that upload has ended.
std::mutex& DeviceAccessLock() {
  // Deliberately never deleted: a worker of another instance may still take it while the library
  // shuts down its statics.
  static std::mutex* const lock = new std::mutex;
  // The pointer is set once, even when two threads make the first call together, so all callers
  // lock the same mutex.
  return *lock;
}

}  // namespace ksm50
