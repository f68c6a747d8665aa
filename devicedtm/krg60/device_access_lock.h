// The one lock of the KRG60PDTM library in a process: page reads and writes and whole-set transfers
// of every instance hold it for their whole run, so that only one of them talks to a device at a
// time. Connect commands, hooks and the requests answered at once never take it.
#pragma once

#include <mutex>

namespace krg60 {

// Created on first use (at the latest by the first new instance) and never destroyed while the
// library is loaded.
std::mutex& DeviceAccessLock();

}  // namespace krg60
