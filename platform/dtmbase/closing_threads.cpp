#include "dtmbase/closing_threads.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <list>
#include <mutex>
#include <thread>

#include "dtmbase/release_threads.h"

namespace dtmbase {
namespace {

struct ClosingThread {
  std::thread thread;
  bool ended = false;  // guarded by the registry's mutex
};

struct Registry {
  std::mutex mutex;
  std::condition_variable ended;
  std::list<ClosingThread> threads;
  std::once_flag exitHook;
  std::atomic<int> exitHooks{0};
};

// Never destroyed: the exit hook reaches it after the module's other statics may be gone.
Registry& Threads() {
  static Registry* registry = new Registry;
  return *registry;
}

void JoinAtExit() {
  WaitForClosingThreads();
}

// Whether every closing thread but the caller's own has ended (a closing thread that waits does not
// wait for itself).
bool OnlyEndedLeft(const Registry& registry) {
  for (const ClosingThread& closing : registry.threads)
    if (!closing.ended && closing.thread.get_id() != std::this_thread::get_id()) return false;
  return true;
}

// Takes the threads that have ended out of the registry, to be joined outside its lock: they only
// have their return left. A thread stays registered until then, so every waiter sees it.
std::list<ClosingThread> TakeEnded(Registry& registry) {
  std::list<ClosingThread> taken;
  for (auto it = registry.threads.begin(); it != registry.threads.end();) {
    const auto next = std::next(it);
    if (it->ended) taken.splice(taken.end(), registry.threads, it);
    it = next;
  }
  return taken;
}

void Join(std::list<ClosingThread>& threads) noexcept {
  for (ClosingThread& closing : threads)
    if (closing.thread.joinable()) closing.thread.join();
}

}  // namespace

int ClosingThreadExitHooks() {
  return Threads().exitHooks;
}

bool StartClosingThread(std::function<void()> work) noexcept {
  Registry& registry = Threads();
  std::list<ClosingThread> ended;
  bool started = false;
  try {
    // Once, at the first closing thread: after the statics the DTMs made so far, so that at process
    // exit the join runs before their destructors.
    std::call_once(registry.exitHook, [&registry] {
      if (std::atexit(JoinAtExit) == 0) ++registry.exitHooks;
    });
    std::lock_guard lock(registry.mutex);
    ended = TakeEnded(registry);
    ClosingThread& self = registry.threads.emplace_back();
    try {
      self.thread = StartReleaseThread([&registry, &self, work = std::move(work)] {
        work();
        std::lock_guard done(registry.mutex);
        self.ended = true;
        registry.ended.notify_all();
      });
      started = true;
    } catch (...) {
      registry.threads.pop_back();
      throw;
    }
  } catch (...) {
    // No thread to give: the caller ends the object itself.
  }
  Join(ended);
  return started;
}

void WaitForClosingThreads() noexcept {
  Registry& registry = Threads();
  std::list<ClosingThread> ended;
  {
    std::unique_lock lock(registry.mutex);
    registry.ended.wait(lock, [&] { return OnlyEndedLeft(registry); });
    ended = TakeEnded(registry);
  }
  Join(ended);
}

bool WaitForClosingThreads(std::chrono::milliseconds limit) noexcept {
  Registry& registry = Threads();
  std::list<ClosingThread> ended;
  bool none = false;
  {
    std::unique_lock lock(registry.mutex);
    // The slice of a host that pumps its apartment between looks: the real clock.
    none = registry.ended.wait_for(lock, limit, [&] { return OnlyEndedLeft(registry); });
    ended = TakeEnded(registry);
  }
  Join(ended);
  return none;
}

}  // namespace dtmbase
