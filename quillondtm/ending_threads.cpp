#include "quillondtm/ending_threads.h"

#include <vector>

namespace quillon {

CEndingThreads& CEndingThreads::Instance() {
  // Made at the first release it serves, after every static that thread uses, so it is destroyed
  // (and waits for its threads) before them.
  static CEndingThreads threads;
  return threads;
}

CEndingThreads::~CEndingThreads() {
  WaitAll();
}

bool CEndingThreads::Start(std::function<void()> work) noexcept {
  std::vector<std::thread> finished;
  bool started = false;
  {
    std::lock_guard lock(mutex_);
    for (auto it = threads_.begin(); it != threads_.end();) {
      if (*it->ended) {
        finished.push_back(std::move(it->thread));
        it = threads_.erase(it);
      } else {
        ++it;
      }
    }
    try {
      auto ended = std::make_shared<bool>(false);
      std::thread thread([this, ended, work = std::move(work)] {
        work();
        std::lock_guard done(mutex_);
        *ended = true;
      });
      threads_.push_back({std::move(thread), std::move(ended)});
      started = true;
    } catch (...) {
      // No thread to give: the caller ends the instance itself.
    }
  }
  // Each has only its return left.
  for (std::thread& thread : finished) thread.join();
  return started;
}

void CEndingThreads::WaitAll() {
  std::list<Entry> threads;
  {
    std::lock_guard lock(mutex_);
    threads.swap(threads_);
  }
  for (Entry& entry : threads)
    if (entry.thread.joinable()) entry.thread.join();
}

}  // namespace quillon
