// The one lock of the KRN40DTM library in a process: page reads and writes and whole-set transfers of
// every instance hold it for their whole run, so that only one of them talks to a device at a time.
// Connect commands, hooks and request entry points never take it.
#pragma once

#include <mutex>

namespace krn40 {

// Created on first use (at the latest by the first new instance) and never destroyed while the
// library is loaded, so no instance can find it gone or created twice.
std::mutex& DeviceAccessLock();

}  // namespace krn40
