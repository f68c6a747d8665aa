// The apartment's post queue (the role of a message window): work posted to the apartment of a
// thread runs when that thread pumps it, never inside the call that posted it. The base library uses
// it to decouple the release of a DTM from the frame's PrepareToRelease call.
//
// The queues are one per thread in the whole process, shared by every module that links the base
// library, so a frame that pumps its thread also runs what a DTM module posted there.
#pragma once

#include <cstddef>
#include <functional>

class CApartment {
 public:
  // The apartment of the calling thread.
  static CApartment Current();
  // Queues `task` to run on this apartment's thread at its next pump. Any thread may post.
  void Post(std::function<void()> task) const;
  bool IsValid() const { return queue_ != nullptr; }
  // Whether the calling thread is this apartment's thread.
  bool IsCurrent() const { return queue_ != nullptr && queue_ == Current().queue_; }

 private:
  explicit CApartment(void* queue) : queue_(queue) {}
  void* queue_ = nullptr;
};

// Runs what was posted to the calling thread's apartment, including what the tasks post meanwhile;
// answers the number of tasks run.
std::size_t PumpApartment();
