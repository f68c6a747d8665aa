// The guard around every command of a device DTM's worker and around its transfer requests: whatever
// escapes is logged once at error level under the DTM's tag (a base-library exception, a COM error,
// a thrown text, a standard exception, an exception adapter, anything else) and the operation ends
// normally, so a failed command never stops the worker.
#pragma once

#include <string>

#include "com/errors.h"
#include "dtmbase/exception_guard.h"

template <class Body>
void RunGuarded(const std::u16string& tag, const SourceLocation& handler, Body&& body) {
  try {
    body();
  } catch (...) {
    LogCurrentException(tag, handler);
  }
}
