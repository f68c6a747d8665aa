// The five device DTMs of the family as a table of cases: each created as its class factory makes it,
// reached through the interfaces a frame and a control use, with its simulated device and its
// library's device lock. Shared by the suites that run one case per device.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <ostream>
#include <vector>

#include "com/object.h"
#include "devicedtm/family/device_core.h"
#include "dtmbase/dtm_core.h"
#include "dtmbase/services.h"
#include "fdt/dtm.h"
#include "fdt/persist.h"
#include "simulator/profiles/device_profile.h"

namespace family::test {

// One device DTM object through the interfaces a frame and a control use.
struct AnyDtm {
  std::shared_ptr<void> object;  // holds the object's reference
  fdt::IDtm* dtm = nullptr;
  fdt::IDtmParameter* parameters = nullptr;
  fdt::IDtmOnlineParameter* online = nullptr;
  fdt::IPersistStreamInit* persist = nullptr;
  IUIServices* ui = nullptr;
  IDTMBaseServices* services = nullptr;
  CDeviceDtmCore* core = nullptr;
  explicit operator bool() const { return core != nullptr; }
};

template <class CoreImpl>
AnyDtm MakeAnyDtm(com::ComPtr<CDTMCore<CoreImpl>> held) {
  CDTMCore<CoreImpl>* object = held.get();
  if (object == nullptr) return {};
  return {std::make_shared<com::ComPtr<CDTMCore<CoreImpl>>>(std::move(held)),
          object,
          object,
          object,
          object,
          object,
          object,
          &object->Core()};
}

// A row of the device table: the name tests show and what the suite needs of the device.
struct DeviceCase {
  const char* name;
  AnyDtm (*create)();                      // a new object as the class factory makes it
  const sim::DeviceProfile& (*profile)();  // the simulated device
  std::mutex& (*accessLock)();             // the library's device lock
  std::vector<std::size_t> failingReads;   // data-set rows whose read a failed-upload test makes fail
  long firstVariablePage;                  // a read code whose page reads data-set row 1 unselected
};
const std::vector<DeviceCase>& FamilyDevices();
void PrintTo(const DeviceCase& device, std::ostream* out);

}  // namespace family::test
