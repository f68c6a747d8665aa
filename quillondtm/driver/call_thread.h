// CCallThread: the one long-lived thread on which a driver link carries out its operations, one at a
// time in the order posted, and the watch over their server calls.
//
// Each server call has a deadline on the process's clock. The watch sleeps until the deadline of the
// call under way and is woken only when a call starts while it has none to watch, so a stream of
// calls costs it nothing. A call still running at its deadline is abandoned together with its thread:
// the operation's timeout runs on the watch instead of the rest of the operation; the thread ends by
// itself once the call returns, unwinding its operation without touching what posted it; the
// operations after it go on on a new thread. Abandoned threads still inside their call are counted
// and bounded per link: a link has at most one thread in a call, and it starts a new one only while
// fewer than kMaxAbandoned of its own hang, so a link never has more than kMaxAbandoned; at the bound
// an operation that finds no thread times out at once, without a call. Links made anew for every
// attempt (a connect, a live list) would each start fresh under that bound, so the links of one
// owner (a QuillonDTM) also share a Bound: while its limit of their threads hang, none of them starts
// a thread, and an attempt fails at once however often it is retried. A link whose driver hangs thus
// never stops a link of another QuillonDTM.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "timing/clock.h"

namespace quillon {

class CCallThread {
 public:
  static constexpr int kMaxAbandoned = 8;
  // The limit of a Bound over the links of one QuillonDTM: two links at their own bound.
  static constexpr int kMaxAbandonedShared = 2 * kMaxAbandoned;

  // Threads abandoned inside a call over every link that shares it. Calls under way when it is
  // reached may still pass it, one per link, but no thread starts past it.
  class Bound {
   public:
    explicit Bound(int limit) : limit_(limit) {}

   private:
    friend class CCallThread;
    const int limit_;
    std::atomic<int> abandoned_{0};
  };

  struct Operation {
    std::function<void()> run;       // on the thread; makes its server calls through Call
    std::function<void()> timedOut;  // instead, when one of them is abandoned or no thread can start
  };
  // Raised by Call on an abandoned thread: the operation must end without touching what posted it.
  struct CallAbandoned {};

  // Starts the watch; the thread starts with the first operation. `shared`: the bound this link
  // shares with others (none: only its own).
  explicit CCallThread(std::shared_ptr<Bound> shared = nullptr);
  ~CCallThread();  // runs the operations posted so far, then ends both threads
  CCallThread(const CCallThread&) = delete;
  CCallThread& operator=(const CCallThread&) = delete;

  void Post(Operation operation);

  // From an operation's run: `call`, watched until `deadline`.
  static void Call(const std::function<void()>& call, timing::TimePoint deadline);

  // Threads of the process (of every link) abandoned inside a call that has not returned yet.
  static int Abandoned();

 private:
  struct State;
  struct Worker;
  static bool StartWorker(const std::shared_ptr<State>& state);
  // With the state's lock held: a thread of the link abandoned (+1) or out of its call (-1).
  static void CountAbandoned(State& state, int delta);
  static void Serve(std::shared_ptr<State> state, std::shared_ptr<Worker> self);
  static void Watch(std::shared_ptr<State> state);

  std::shared_ptr<State> state_;
  std::thread watch_;
};

}  // namespace quillon
