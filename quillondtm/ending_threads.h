// CEndingThreads: the threads on which QuillonDTM instances the frame let go end, one per instance.
// Such a thread waits for what still runs for its instance (a job or a link held up by a driver that
// hangs, within the driver's time limit) and then destroys the instance, so the frame's last release
// never waits. The threads belong to the library, not to the instance they destroy: each is joined
// by a later start once it has ended, by WaitAll, or at the latest when the process ends.
#pragma once

#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace quillon {

class CEndingThreads {
 public:
  static CEndingThreads& Instance();
  ~CEndingThreads();  // WaitAll

  // Runs `work` on a new thread; false (and `work` not run) when no thread can be started.
  bool Start(std::function<void()> work) noexcept;
  // Waits until every thread started so far has ended.
  void WaitAll();

 private:
  CEndingThreads() = default;
  struct Entry {
    std::thread thread;
    std::shared_ptr<bool> ended;  // guarded by mutex_
  };
  std::mutex mutex_;
  std::list<Entry> threads_;
};

}  // namespace quillon
