#include "dtmbase/apartment.h"

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

// This file is built into a shared library of its own (as the system's message queues live in the
// system, not in each module), so every module that links the base library posts to the same
// per-thread queues.
namespace {

struct Queue {
  std::mutex mutex;
  std::deque<std::function<void()>> tasks;
};

struct Queues {
  std::mutex mutex;
  std::vector<std::unique_ptr<Queue>> all;  // kept for the process's life: posters hold raw pointers
};

Queues& State() {
  static Queues* state = new Queues;  // never destroyed: modules may post during exit
  return *state;
}

thread_local Queue* t_queue = nullptr;

Queue* CurrentQueue() {
  if (!t_queue) {
    std::lock_guard lock(State().mutex);
    State().all.push_back(std::make_unique<Queue>());
    t_queue = State().all.back().get();
  }
  return t_queue;
}

}  // namespace

CApartment CApartment::Current() {
  return CApartment(CurrentQueue());
}

void CApartment::Post(std::function<void()> task) const {
  if (!queue_) return;
  auto* q = static_cast<Queue*>(queue_);
  std::lock_guard lock(q->mutex);
  q->tasks.push_back(std::move(task));
}

std::size_t PumpApartment() {
  Queue* q = CurrentQueue();
  std::size_t count = 0;
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(q->mutex);
      if (q->tasks.empty()) return count;
      task = std::move(q->tasks.front());
      q->tasks.pop_front();
    }
    task();
    ++count;
  }
}
