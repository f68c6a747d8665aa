#include "devicedtm/krg60/device_access_lock.h"

namespace krg60 {

std::mutex& DeviceAccessLock() {
  // Never deleted: a worker of another instance may still take it while the library shuts down its
  // statics. The static's initialisation is the one-time creation, safe under concurrent first use.
  static std::mutex* const lock = new std::mutex;
  return *lock;
}

}  // namespace krg60
