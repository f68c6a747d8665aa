// The threads on which device DTMs that their frame let go end: the last release of a DTM whose
// worker still waits for its device returns at once and leaves the rest (the wait, the closing of
// the device connection, the object's destruction) to one of these. They belong to the DTM library,
// not to an object, so that nothing they use is destroyed under them: before the library's statics
// go at process exit, every one of them has ended.
#pragma once

#include <functional>

namespace family {

// Runs `work` on a closing thread; false, with `work` dropped unrun, when no thread can be started.
bool StartClosingThread(std::function<void()> work) noexcept;

// Returns when every closing thread started so far has ended. Called at process exit; a host that
// tears down what the DTMs reach (a bus, a channel) calls it first.
void WaitForClosingThreads() noexcept;

}  // namespace family
