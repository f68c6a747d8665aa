#include "quillondtm/driver/call_thread.h"

#include <atomic>
#include <condition_variable>

namespace quillon {

namespace {

std::atomic<int> abandoned{0};

}  // namespace

// What the thread and its caller share; the thread keeps it alive after an abandonment.
struct CCallThread::State {
  std::mutex mutex;
  std::condition_variable changed;
  std::function<void()> call;
  bool posted = false;
  bool finished = false;
  bool stopping = false;
  bool abandoned = false;
};

void CCallThread::Serve(std::shared_ptr<State> state) {
  std::unique_lock lock(state->mutex);
  for (;;) {
    state->changed.wait(lock, [&] { return state->posted || state->stopping; });
    if (!state->posted) return;
    std::function<void()> call = std::move(state->call);
    state->posted = false;
    lock.unlock();
    try {
      call();
    } catch (...) {
    }
    call = nullptr;  // what the call holds goes before its caller hears of the end
    lock.lock();
    state->finished = true;
    if (state->abandoned) {
      abandoned.fetch_sub(1);
      return;
    }
    state->changed.notify_all();
  }
}

CCallThread::~CCallThread() {
  if (!state_) return;
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
  }
  state_->changed.notify_all();
  thread_.join();
}

bool CCallThread::Run(std::function<void()> call, timing::TimePoint deadline) {
  std::lock_guard serial(mutex_);
  if (!state_) {
    if (abandoned.load() >= kMaxAbandoned) return false;
    auto state = std::make_shared<State>();
    try {
      thread_ = std::thread(&CCallThread::Serve, state);
    } catch (...) {
      return false;
    }
    state_ = std::move(state);
  }
  std::unique_lock lock(state_->mutex);
  state_->call = std::move(call);
  state_->posted = true;
  state_->finished = false;
  state_->changed.notify_all();
  if (timing::WaitUntil(state_->changed, lock, deadline, [&] { return state_->finished; })) return true;
  // The call hangs: its thread goes on alone and ends when the call returns.
  state_->abandoned = true;
  abandoned.fetch_add(1);
  lock.unlock();
  thread_.detach();
  state_.reset();
  return false;
}

int CCallThread::Abandoned() {
  return abandoned.load();
}

}  // namespace quillon
