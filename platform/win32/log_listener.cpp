#include "dtmbase/log_listener.h"

#include <mutex>

// Built into the process-wide shared library: every module's logger reaches this one listener.
namespace dtmlog {
namespace {

struct State {
  std::mutex mutex;
  Listener listener;
};

State& Shared() {
  static State* state = new State;  // never destroyed: modules may log during exit
  return *state;
}

}  // namespace

void SetListener(Listener listener) {
  State& state = Shared();
  std::lock_guard lock(state.mutex);
  state.listener = std::move(listener);
}

void Notify(int level, const std::u16string& tag, const std::u16string& text, const std::u16string& detail) {
  State& state = Shared();
  std::lock_guard lock(state.mutex);
  if (state.listener) state.listener(level, tag, text, detail);
}

}  // namespace dtmlog
