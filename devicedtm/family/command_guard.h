// The guard around every command of a device DTM's worker and around its transfer requests: whatever
// escapes is logged once at error level under the DTM's tag (a base-library exception, a COM error,
// a thrown text, a standard exception, an exception adapter, anything else) and the operation ends
// normally, so a failed command never stops the worker.
#pragma once

#include <string>

#include "com/errors.h"
#include "dtmbase/dtm_base.h"
#include "dtmbase/exception_guard.h"

template <class Body>
void RunGuarded(const std::u16string& tag, const SourceLocation& handler, Body&& body) {
  try {
    body();
  } catch (...) {
    LogCurrentException(tag, handler);
  }
}

// The same for work that `dtm` does on a thread of its own. A frame may let the DTM go while the work
// runs: from then on its base part is gone, a step that needs it (a reply to the controls, the
// data-set lock, the functions document) fails with 528, and an access the release cut short (a
// connect whose channel went) fails as well. Nobody is left to act on such a failed call (a
// base-library or COM error): it is no fault of the work and is not logged as one; the work that
// ended after the release says so once. Any other exception is a fault of the work itself and is
// logged whenever it comes.
template <class Body>
void RunGuarded(CDTMBase& dtm, const SourceLocation& handler, Body&& body) {
  try {
    body();
  } catch (const CBaseException&) {
    if (!dtm.IsTerminated()) LogCurrentException(SafeTag(&dtm), handler);
  } catch (const ComError&) {
    if (!dtm.IsTerminated()) LogCurrentException(SafeTag(&dtm), handler);
  } catch (...) {
    LogCurrentException(SafeTag(&dtm), handler);
  }
}
