#include "simulator/profiles/test_profile.h"

namespace sim {
namespace {

constexpr ProfileRow kRows[] = {
    {1, 118, "54455354204445564943452020202020", true},  // tag: "TEST DEVICE" padded to 16 bytes
    {1, 126, "0A1B", false},                             // manufacturer id, read-only
    {1, 134, "00", true},                                // write locking
    {3, 9, "42C80000", true},                            // a float: 100.0
    {3, 55, "07", true},                                 // a table selector
    {3, 60, "3F80000040000000", false},                  // a point of a table: 1.0, 2.0
};

}  // namespace

const DeviceProfile& TestDeviceProfile() {
  static const DeviceProfile profile{"Test device", 0x0F1E, kRows};
  return profile;
}

}  // namespace sim
