/*
 * Turns a body into a running thread unless the atomic switch is set, in which case it throws the
 * exception type of a failed std::thread start.
 */
#include "dtmbase/release_threads.h"

#include <atomic>
#include <system_error>

namespace dtmbase {
namespace {
std::atomic<bool> refuseForTests{false};
}  // namespace

std::thread StartReleaseThread(std::function<void()> body) {
  if (refuseForTests)
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  return std::thread(std::move(body));
}

void RefuseReleaseThreadsForTests(bool refuse) {
  refuseForTests = refuse;
}

}  // namespace dtmbase
