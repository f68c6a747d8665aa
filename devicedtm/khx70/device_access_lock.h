// The one lock of the KHX70PPDTM library in a process: page reads and writes and whole-set transfers
// of every instance hold it for their whole run, so that only one of them talks to a device at a
// time. Connect commands, hooks and request entry points never take it.
#pragma once

#include <mutex>

namespace khx70 {

// Created on first use (at the latest by the first new instance) and never destroyed while the
// library is loaded, so no instance can find it gone or created twice.
std::mutex& DeviceAccessLock();

}  // namespace khx70
