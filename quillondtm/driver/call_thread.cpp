#include "quillondtm/driver/call_thread.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace quillon {

namespace {

std::atomic<int> abandonedCalls{0};

}  // namespace

struct CCallThread::Worker {
  bool abandoned = false;
};

struct CCallThread::State {
  std::mutex mutex;
  std::condition_variable work;   // an operation posted, or stopping
  std::condition_variable watch;  // a call to watch, or ended
  std::condition_variable idle;   // an operation finished or was given up
  std::deque<Operation> queue;
  std::shared_ptr<Worker> worker;  // the live thread's; null while there is none
  std::thread thread;
  bool running = false;             // an operation is under way
  std::function<void()> timedOut;   // the running operation's
  std::shared_ptr<Worker> calling;  // the worker inside a server call
  timing::TimePoint deadline;       // of that call
  std::uint64_t calls = 0;          // server calls started
  bool watching = false;            // the watch sleeps until `watchedUntil`
  bool rewatch = false;             // a call started with an earlier deadline than the one watched
  timing::TimePoint watchedUntil;
  int abandoned = 0;              // this link's threads abandoned inside a call that has not returned yet
  std::shared_ptr<Bound> shared;  // over the links of its owner; may be null
  bool stopping = false;          // the thread ends once the queue is empty
  bool ended = false;             // the watch ends
};

namespace {

// The link thread's own state and worker record, for Call: Serve's, which hold them for the thread's
// whole life. Plain pointers: a thread that ends long after it was abandoned then runs no destructor
// of its own storage while its module's threads come and go.
thread_local const void* t_state = nullptr;   // std::shared_ptr<State>
thread_local const void* t_worker = nullptr;  // std::shared_ptr<Worker>

}  // namespace

CCallThread::CCallThread(std::shared_ptr<Bound> shared) : state_(std::make_shared<State>()) {
  state_->shared = std::move(shared);
  watch_ = std::thread(&CCallThread::Watch, state_);
}

CCallThread::~CCallThread() {
  std::thread thread;
  {
    std::unique_lock lock(state_->mutex);
    state_->stopping = true;
    state_->work.notify_all();
    state_->idle.wait(lock, [&] { return state_->queue.empty() && !state_->running; });
    state_->ended = true;
    state_->watch.notify_all();
    thread = std::move(state_->thread);
  }
  if (thread.joinable()) thread.join();
  watch_.join();
}

bool CCallThread::StartWorker(const std::shared_ptr<State>& state) {
  if (state->abandoned >= kMaxAbandoned) return false;
  if (state->shared && state->shared->abandoned_.load() >= state->shared->limit_) return false;
  auto worker = std::make_shared<Worker>();
  try {
    state->thread = std::thread(&CCallThread::Serve, state, worker);
  } catch (...) {
    return false;
  }
  state->worker = std::move(worker);
  return true;
}

void CCallThread::Post(Operation operation) {
  std::function<void()> refused;
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->worker && !StartWorker(state_))
      refused = std::move(operation.timedOut);
    else
      state_->queue.push_back(std::move(operation));
  }
  // Told after the lock is given back, so the thread does not wake only to wait for it.
  if (refused)
    refused();
  else
    state_->work.notify_one();
}

void CCallThread::CountAbandoned(State& state, int delta) {
  state.abandoned += delta;
  if (state.shared) state.shared->abandoned_.fetch_add(delta);
  abandonedCalls.fetch_add(delta);
}

void CCallThread::Serve(std::shared_ptr<State> state, std::shared_ptr<Worker> self) {
  t_state = &state;
  t_worker = &self;
  std::unique_lock lock(state->mutex);
  for (;;) {
    state->work.wait(lock, [&] { return !state->queue.empty() || state->stopping; });
    if (state->queue.empty()) return;
    Operation operation = std::move(state->queue.front());
    state->queue.pop_front();
    state->running = true;
    state->timedOut = std::move(operation.timedOut);
    lock.unlock();
    try {
      operation.run();
    } catch (const CallAbandoned&) {
      operation.run = nullptr;  // what the operation holds goes with this thread
      lock.lock();
      CountAbandoned(*state, -1);
      return;
    } catch (...) {
    }
    operation.run = nullptr;
    lock.lock();
    state->timedOut = nullptr;
    state->running = false;
    state->idle.notify_all();
  }
}

void CCallThread::Call(const std::function<void()>& call, timing::TimePoint deadline) {
  if (!t_state || !t_worker) return call();  // not on a link thread: nothing watches
  const auto& state = *static_cast<const std::shared_ptr<State>*>(t_state);
  const auto& self = *static_cast<const std::shared_ptr<Worker>*>(t_worker);
  {
    std::lock_guard lock(state->mutex);
    state->calling = self;
    state->deadline = deadline;
    ++state->calls;
    if (!state->watching || deadline < state->watchedUntil) {
      state->rewatch = true;
      state->watch.notify_one();
    }
  }
  call();
  std::lock_guard lock(state->mutex);
  if (self->abandoned) throw CallAbandoned{};
  state->calling.reset();
}

void CCallThread::Watch(std::shared_ptr<State> state) {
  std::unique_lock lock(state->mutex);
  while (!state->ended) {
    if (!state->calling) {
      state->watching = false;
      state->watch.wait(lock, [&] { return state->ended || state->calling; });
      continue;
    }
    const std::uint64_t call = state->calls;
    state->watching = true;
    state->watchedUntil = state->deadline;
    state->rewatch = false;
    timing::WaitUntil(state->watch, lock, state->watchedUntil,
                      [&] { return state->ended || state->rewatch; });
    if (state->ended || !state->calling || state->calls != call || timing::Now() < state->deadline) continue;

    // The call hangs: its thread goes on alone; the operations after it get a new one.
    state->calling->abandoned = true;
    state->calling.reset();
    CountAbandoned(*state, +1);
    std::vector<std::function<void()>> expired{std::move(state->timedOut)};
    state->timedOut = nullptr;
    state->running = false;
    state->worker.reset();
    state->thread.detach();
    if (!state->queue.empty() && !StartWorker(state)) {
      for (Operation& operation : state->queue) expired.push_back(std::move(operation.timedOut));
      state->queue.clear();
    }
    lock.unlock();
    for (auto& timedOut : expired)
      if (timedOut) timedOut();
    lock.lock();
    state->idle.notify_all();
  }
}

int CCallThread::Abandoned() {
  return abandonedCalls.load();
}

}  // namespace quillon
