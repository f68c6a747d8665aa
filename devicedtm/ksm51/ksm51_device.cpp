/*
 * Builds the shared description of the KSM51-P and the lock for its device access. A constant
 * model with the KSM51 layout is combined at first use with an upload list and a second transfer
 * list, and the result is handed out by reference to the class list and the cores.
 */
#include "devicedtm/ksm51/ksm51_device.h"

namespace ksm51 {
namespace {

// This must remain a constant expression because MakeModelDevice takes it as a template argument.
// Its layout has no totalizer, which is why the lists below contain no TOT variables.
constexpr ksm::KsmModel kModel{u"KSM51-P",
                               u"KSM51-P DTM",
                               u"2018-06-15",
                               com::MakeGuid("52ABA078-D705-4717-954B-4575568A7EA2"),
                               u"PrjKSM51PDTM.UserCntrl",
                               u"KSM51PDTM",
                               u"KSM51P",
                               ksm::kKsm51Layout};

}  // namespace

// Each list names the same 13 variables. Only the input scale and its unit change places: the
// first list has InputScaleTRD in seventh place and the second has it in eighth, after
// InputUnitScaleTRD. The report value 70 stays with InputScaleTRD in both, so moving an entry also
// moves the point at which its value is reported.
const ksm::KsmDevice& Ksm51Device() {
  // The upload reads the input scale before its unit.
  static const ksm::KsmDevice device = ksm::MakeModelDevice<kModel>(&DeviceAccessLock,
                                                                    {{u"TargetAI", 0},
                                                                     {u"OutScaleAI"},
                                                                     {u"ChannelAI", 10},
                                                                     {u"DampingAI"},
                                                                     {u"FailSafeTypeAI", 20},
                                                                     {u"FailSafeValueAI"},
                                                                     {u"InputScaleTRD", 70},
                                                                     {u"InputUnitScaleTRD"},
                                                                     {u"OutputUnitScaleTRD", 80},
                                                                     {u"OutScaleTRD"},
                                                                     {u"PrimaryValueTypeTRD", 90},
                                                                     {u"LinearizationTypeTRD"},
                                                                     {u"TempUnitTRD"}},
                                                                    {{u"TargetAI", 0},
                                                                     {u"OutScaleAI"},
                                                                     {u"ChannelAI", 10},
                                                                     {u"DampingAI"},
                                                                     {u"FailSafeTypeAI", 20},
                                                                     {u"FailSafeValueAI"},
                                                                     {u"InputUnitScaleTRD"},
                                                                     {u"InputScaleTRD", 70},
                                                                     {u"OutputUnitScaleTRD"},
                                                                     {u"OutScaleTRD", 80},
                                                                     {u"PrimaryValueTypeTRD"},
                                                                     {u"LinearizationTypeTRD"},
                                                                     {u"TempUnitTRD", 90, 100}});
  // The object is built once and lives until the library's statics are destroyed, so callers may
  // keep the reference until then.
  return device;
}

// The unqualified name passed to MakeModelDevice above means this function, in this namespace. A
// KSM51-P transfer therefore never waits for a KSM50-P one. The same thread must not lock it
// twice.
std::mutex& DeviceAccessLock() {
  // Deliberately never deleted: a worker of another instance may still take it while the library
  // shuts down its statics.
  static std::mutex* const lock = new std::mutex;
  return *lock;
}

}  // namespace ksm51
