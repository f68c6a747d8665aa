#include "devicedtm/family/closing_threads.h"

#include <atomic>
#include <cstdlib>
#include <iterator>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace family {
namespace {

struct ClosingThread {
  std::thread thread;
  std::atomic<bool> ended{false};
};

struct Registry {
  std::mutex mutex;
  std::list<std::unique_ptr<ClosingThread>> threads;
  bool exitHookSet = false;
};

// Never destroyed: the exit hook reaches it after the library's other statics may be gone.
Registry& Threads() {
  static Registry* registry = new Registry;
  return *registry;
}

void JoinAtExit() {
  WaitForClosingThreads();
}

}  // namespace

bool StartClosingThread(std::function<void()> work) noexcept {
  Registry& registry = Threads();
  std::list<std::unique_ptr<ClosingThread>> ended;
  try {
    std::lock_guard lock(registry.mutex);
    // Threads that have ended only have their return left: joined outside the lock.
    for (auto it = registry.threads.begin(); it != registry.threads.end();) {
      auto next = std::next(it);
      if ((*it)->ended) ended.splice(ended.end(), registry.threads, it);
      it = next;
    }
    // Registered anew whenever the first closing thread starts after none ran: after every static
    // the ending DTMs use was made, so that at process exit it runs before their destructors.
    if (registry.threads.empty() || !registry.exitHookSet)
      registry.exitHookSet = std::atexit(JoinAtExit) == 0;
    auto closing = std::make_unique<ClosingThread>();
    ClosingThread& self = *closing;
    self.thread = std::thread([&self, work = std::move(work)] {
      work();
      self.ended = true;
    });
    registry.threads.push_back(std::move(closing));
  } catch (...) {
    for (auto& thread : ended) thread->thread.join();
    return false;
  }
  for (auto& thread : ended) thread->thread.join();
  return true;
}

void WaitForClosingThreads() noexcept {
  Registry& registry = Threads();
  for (;;) {
    std::list<std::unique_ptr<ClosingThread>> running;
    {
      std::lock_guard lock(registry.mutex);
      if (registry.threads.empty()) return;
      running.swap(registry.threads);
    }
    for (auto& closing : running) closing->thread.join();
  }
}

}  // namespace family
