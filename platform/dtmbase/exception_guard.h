// The guard around every entry of the base library and of the cores' workers: whatever escapes is
// logged at error level with the DTM's tag and turned into an HRESULT; nothing reaches the frame.
#pragma once

#include <cstdint>
#include <string>

#include "com/errors.h"
#include "com/hresult.h"

class IDTMStatus;

// An error of a component that reports a place as text, a 16-bit code and a description.
class IBaseExceptionAdapter {
 public:
  virtual ~IBaseExceptionAdapter() = default;
  virtual std::string GetLocationText() const = 0;
  virtual std::uint16_t GetErrorCode() const = 0;
  virtual std::u16string GetDescription() const = 0;
};

// Call inside a catch block: logs the exception in flight, tried in the order base exception, COM
// error, thrown text, standard exception, adapter, anything else. `handler` is the place of the
// handler for the kinds that carry none. Answers the HRESULT the entry gives back.
HRESULT LogCurrentException(const std::u16string& tag, const SourceLocation& handler);

// The tag of `status` for a log line; never raises ("" when there is no status).
std::u16string SafeTag(IDTMStatus* status);

// Runs `body` (returning HRESULT) and answers its result, or logs what escapes and answers failure.
template <class Body>
HRESULT GuardEntry(IDTMStatus* status, const SourceLocation& handler, Body&& body) {
  try {
    return body();
  } catch (...) {
    return LogCurrentException(SafeTag(status), handler);
  }
}

#define KRN_GUARD(status, body) GuardEntry((status), KRN_HERE, (body))
