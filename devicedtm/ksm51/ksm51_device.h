// The KSM51-P pressure transmitter as KSM51PDTM serves it: the KSM family's core and page sources
// with the KSM51-P's block layout (transducer in slot 2, display in slot 3, no totalizer) and its
// 13-variable data set.
#pragma once

#include <mutex>

#include "devicedtm/ksm/ksm_device.h"

namespace ksm51 {

const ksm::KsmDevice& Ksm51Device();

// The one lock of the KSM51PDTM library in a process, apart from KSM50PDTM's: page reads and writes
// and whole-set transfers of every instance hold it for their whole run. Created on first use and
// never destroyed while the library is loaded.
std::mutex& DeviceAccessLock();

}  // namespace ksm51
