#include "devicedtm/khx70/device_access_lock.h"

namespace khx70 {

std::mutex& DeviceAccessLock() {
  // Deliberately never deleted: a worker of another instance may still take it while the library
  // shuts down its statics.
  static std::mutex* const lock = new std::mutex;
  return *lock;
}

}  // namespace khx70
