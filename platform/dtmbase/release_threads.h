// The threads a DTM's release runs on (its shutdown, the shutdown's progress ticker, the closing thread
// of a DTM let go) start here, so that a test can refuse them all at once, as a system that has no
// thread left to give does. Whoever starts one leaves out only what needs the thread, never the
// release.
#pragma once

#include <functional>
#include <thread>

namespace dtmbase {

// `body` on a new thread; throws std::system_error when no thread can be started.
std::thread StartReleaseThread(std::function<void()> body);

// Test switch: while set, StartReleaseThread refuses every start.
void RefuseReleaseThreadsForTests(bool refuse);

}  // namespace dtmbase
