// Driving the process's clock from a test: a time limit of the code under test passes when the test
// advances the clock, not when the machine has waited it out.
#pragma once

#include <chrono>
#include <functional>

#include "timing/clock.h"

namespace krn::test {

// Advances `clock` by `step` again and again, with a real `pause` between steps so the waiting threads
// see each step, until `done()`; false when it is not done within `realBound` of real time. The clock
// then runs step/pause times faster than real time: a time limit of the code under test that should
// not pass meanwhile must be that many times longer than the real work it bounds.
bool AdvanceUntil(timing::ManualClock& clock, const std::function<bool()>& done, timing::Duration step,
                  std::chrono::milliseconds pause = std::chrono::milliseconds(2),
                  std::chrono::milliseconds realBound = std::chrono::seconds(30));

// Runs `body` on a thread of its own while the clock advances by `step` (every `pause`) until it
// returns.
void RunWhileAdvancing(timing::ManualClock& clock, timing::Duration step, const std::function<void()>& body,
                       std::chrono::milliseconds pause = std::chrono::milliseconds(2));

}  // namespace krn::test
