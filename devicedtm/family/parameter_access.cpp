#include "devicedtm/family/parameter_access.h"

#include <exception>

#include "com/errors.h"
#include "com/text.h"
#include "dtmbase/logger.h"

namespace family {

std::u16string CurrentFailureReason() {
  try {
    throw;
  } catch (const CBaseException& error) {
    // The description says why (the value, the device's answer); the code's text only what kind.
    return error.GetDescription().empty() ? error.GetMessage() : error.GetDescription();
  } catch (const ComError& error) {
    return error.description.empty() ? u"a COM call failed" : error.description;
  } catch (const std::exception& error) {
    return com::FromUtf8(error.what());
  } catch (...) {
    return u"an unknown failure";
  }
}

ParameterRead ReadParameter(CProfibusPAUtilities& device, std::uint8_t slot, std::uint8_t index,
                            std::size_t bytes) {
  std::u16string value;
  try {
    value = device.ReadFromDevice(slot, index);
  } catch (...) {
    return {std::nullopt, CurrentFailureReason()};
  }
  // Two hex digits a byte: the channel hands on only whole bytes.
  const std::size_t answered = value.size() / 2;
  if (bytes != 0 && answered != bytes) {
    return {std::nullopt, u"the device answered " + com::FormatDecimal(static_cast<std::int64_t>(answered)) +
                              u" bytes where the parameter has " +
                              com::FormatDecimal(static_cast<std::int64_t>(bytes))};
  }
  return {std::move(value), {}};
}

std::u16string AddressText(std::int64_t slot, std::int64_t index) {
  return u"(" + com::FormatDecimal(slot) + u", " + com::FormatDecimal(index) + u")";
}

void LogFailedAccess(const std::u16string& tag, const std::u16string& what,
                     const std::u16string& reason) noexcept {
  try {
    KRN_LOG(LOG_LEVEL_ERROR, tag, what, reason);
  } catch (...) {
    // Nothing more can be told; the caller goes on with its next access.
  }
}

}  // namespace family
