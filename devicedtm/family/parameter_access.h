// One DP-V1 read or write of a device parameter as the pages and the whole-set transfers make it,
// and the words that say why one failed: what the device answered (its DP-V1 error, or nothing), or
// why the value was not sent or not taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "dtmbase/dpv1/profibus_pa_utilities.h"

namespace family {

// Why the access that raised the exception being handled failed; call it only inside a catch block.
std::u16string CurrentFailureReason();

struct ParameterRead {
  std::optional<std::u16string> value;  // the hex text read; none when the read failed
  std::u16string reason;                // why it failed
};

// Reads (slot, index). `bytes` is the parameter's length when the caller knows it (0: unknown): an
// answer of another length is a failed read, as the device cannot hold such a value.
ParameterRead ReadParameter(CProfibusPAUtilities& device, std::uint8_t slot, std::uint8_t index,
                            std::size_t bytes);

// "(slot, index)", as every failure message names a parameter.
std::u16string AddressText(std::int64_t slot, std::int64_t index);

// Logs a failed access as an error under `tag`: `what` names the access, `reason` says why. Never
// raises: telling of one failure must not stop the accesses that follow it.
void LogFailedAccess(const std::u16string& tag, const std::u16string& what,
                     const std::u16string& reason) noexcept;

}  // namespace family
