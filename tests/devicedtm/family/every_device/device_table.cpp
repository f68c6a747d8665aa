// The five device DTMs of the family, each created as its class factory makes it.
#include "devicedtm/khx70/device_access_lock.h"
#include "devicedtm/khx70/dtm_core_impl.h"
#include "devicedtm/krg60/device_access_lock.h"
#include "devicedtm/krg60/dtm_core_impl.h"
#include "devicedtm/krn40/device_access_lock.h"
#include "devicedtm/krn40/dtm_core_impl.h"
#include "devicedtm/ksm50/dtm_core_impl.h"
#include "devicedtm/ksm51/dtm_core_impl.h"
#include "every_device/family_devices.h"
#include "simulator/profiles/khx70_profile.h"
#include "simulator/profiles/krg60_profile.h"
#include "simulator/profiles/krn40_profile.h"
#include "simulator/profiles/ksm50_profile.h"
#include "simulator/profiles/ksm51_profile.h"
#include "support/device_dtm_helpers.h"

namespace family::test {
namespace {

const char kModuleAnchor = 0;  // any address inside this program stands for the module

template <class CoreImpl>
AnyDtm Create() {
  return MakeAnyDtm(krn::test::CreateDeviceDtm<CDTMCore<CoreImpl>>(&kModuleAnchor));
}

}  // namespace

const std::vector<DeviceCase>& FamilyDevices() {
  static const std::vector<DeviceCase> devices = {
      // The KRN40's first read, the read right before a progress report and the last read.
      {"KRN40", Create<krn40::CDTMCoreImpl>, sim::Krn40Profile, krn40::DeviceAccessLock, {1, 50, 120}, 15},
      {"KSM50",
       Create<ksm50::CDTMCoreImpl>,
       sim::Ksm50Profile,
       ksm50::DeviceAccessLock,
       {9},
       10},  // ChannelTOT
      {"KSM51",
       Create<ksm51::CDTMCoreImpl>,
       sim::Ksm51Profile,
       ksm51::DeviceAccessLock,
       {7},  // InputUnitScaleTRD
       10},
      {"KRG60",
       Create<krg60::CDTMCoreImpl>,
       sim::Krg60Profile,
       krg60::DeviceAccessLock,
       {16},  // ScaleOutTrd4
       15},
      {"KHX70",
       Create<khx70::CDTMCoreImpl>,
       sim::Khx70Profile,
       khx70::DeviceAccessLock,
       {17},  // OutScaleTRD1
       16},
  };
  return devices;
}

void PrintTo(const DeviceCase& device, std::ostream* out) {
  *out << device.name;
}

}  // namespace family::test
