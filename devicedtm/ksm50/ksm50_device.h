// The KSM50-P pressure transmitter as KSM50PDTM serves it.
#pragma once

#include <mutex>

#include "devicedtm/ksm/ksm_device.h"

namespace ksm50 {

inline constexpr char16_t kProgId[] = u"KSM50PDTM.DTMCore.1";

const ksm::KsmDevice& Ksm50Device();

// The one lock of the KSM50PDTM library in a process: page reads and writes and whole-set transfers
// of every instance hold it for their whole run. Created on first use and never destroyed while the
// library is loaded, so no instance can find it gone or created twice.
std::mutex& DeviceAccessLock();

}  // namespace ksm50
