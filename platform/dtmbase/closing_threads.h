// The closing threads of a DTM module: the last release of a DTM whose threads still wait for a
// device or a driver returns at once and leaves the rest (the wait, the closing of its connections,
// the object's destruction) to one of these. They belong to the module, not to an object, so that
// nothing they use is destroyed under them: the module's copy of this registry (one per module, as
// the base library is linked into each) joins them before the statics made before its first thread go
// at process exit, and a host waits for them through the module's exported entry
// (KRN_DEFINE_DTM_MODULE) before it tears down what they reach (a bus, a channel).
#pragma once

#include <chrono>
#include <functional>

#include "com/hresult.h"
#include "com/module.h"

namespace dtmbase {

// Runs `work` on a closing thread; false, with `work` dropped unrun, when no thread can be started.
bool StartClosingThread(std::function<void()> work) noexcept;

// Returns when every closing thread started so far has ended (a closing thread that calls it does
// not wait for itself).
void WaitForClosingThreads() noexcept;
// The same within `limit`: true when none runs any more.
bool WaitForClosingThreads(std::chrono::milliseconds limit) noexcept;

// How often the registry has set its join at process exit: once, at its first thread (tests).
int ClosingThreadExitHooks();

}  // namespace dtmbase

// A DTM module: the four entry points of an in-process server for the classes of `classesFn` and the
// wait for the module's closing threads (com::kClosingThreadsEntry).
#define KRN_DEFINE_DTM_MODULE(classesFn)                                                             \
  KRN_DEFINE_MODULE(classesFn)                                                                       \
  extern "C" __attribute__((visibility("default"))) HRESULT KrnWaitForClosingThreads(                \
      unsigned milliseconds) {                                                                       \
    return dtmbase::WaitForClosingThreads(std::chrono::milliseconds(milliseconds)) ? S_OK : S_FALSE; \
  }
