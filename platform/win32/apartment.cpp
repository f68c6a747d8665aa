#include "dtmbase/apartment.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Every module carries its own copy of this file, but the queues must be the process's. The first
// copy that needs them publishes a table of plain functions in the environment (keyed by the process
// id, so a child process never trusts a parent's pointer); every copy then goes through that table.
namespace {

struct ApartmentHub {
  int version;
  void* (*currentQueue)();
  void (*post)(void* queue, void (*run)(void*), void* context);
  std::size_t (*pump)();
};

struct Task {
  void (*run)(void*);
  void* context;
};

struct Queue {
  std::mutex mutex;
  std::deque<Task> tasks;
};

struct HubState {
  std::mutex mutex;
  std::vector<std::unique_ptr<Queue>> queues;  // kept for the process's life: posters hold raw pointers
};

HubState& State() {
  static HubState* state = new HubState;  // never destroyed: modules may post during exit
  return *state;
}

thread_local Queue* t_queue = nullptr;

void* CurrentQueueImpl() {
  if (!t_queue) {
    std::lock_guard lock(State().mutex);
    State().queues.push_back(std::make_unique<Queue>());
    t_queue = State().queues.back().get();
  }
  return t_queue;
}

void PostImpl(void* queue, void (*run)(void*), void* context) {
  auto* q = static_cast<Queue*>(queue);
  std::lock_guard lock(q->mutex);
  q->tasks.push_back(Task{run, context});
}

std::size_t PumpImpl() {
  auto* q = static_cast<Queue*>(CurrentQueueImpl());
  std::size_t count = 0;
  for (;;) {
    Task task;
    {
      std::lock_guard lock(q->mutex);
      if (q->tasks.empty()) return count;
      task = q->tasks.front();
      q->tasks.pop_front();
    }
    task.run(task.context);
    ++count;
  }
}

constexpr const char* kHubVariable = "KRN_APARTMENT_HUB";
constinit ApartmentHub g_ownHub{1, &CurrentQueueImpl, &PostImpl, &PumpImpl};

const ApartmentHub* ReadPublishedHub() {
  const char* text = std::getenv(kHubVariable);
  if (!text) return nullptr;
  long pid = 0;
  void* pointer = nullptr;
  if (std::sscanf(text, "%ld:%p", &pid, &pointer) != 2 || pid != static_cast<long>(getpid())) return nullptr;
  const auto* hub = static_cast<const ApartmentHub*>(pointer);
  return hub && hub->version == 1 ? hub : nullptr;
}

const ApartmentHub& Hub() {
  static const ApartmentHub* hub = [] {
    static std::mutex publishing;
    std::lock_guard lock(publishing);
    if (const ApartmentHub* published = ReadPublishedHub()) return published;
    char text[64];
    std::snprintf(text, sizeof text, "%ld:%p", static_cast<long>(getpid()), static_cast<void*>(&g_ownHub));
    setenv(kHubVariable, text, 1);
    return static_cast<const ApartmentHub*>(&g_ownHub);
  }();
  return *hub;
}

void RunBoxedTask(void* context) {
  std::unique_ptr<std::function<void()>> task(static_cast<std::function<void()>*>(context));
  (*task)();
}

}  // namespace

CApartment CApartment::Current() {
  return CApartment(Hub().currentQueue());
}

void CApartment::Post(std::function<void()> task) const {
  if (!queue_) return;
  Hub().post(queue_, &RunBoxedTask, new std::function<void()>(std::move(task)));
}

std::size_t PumpApartment() {
  return Hub().pump();
}
