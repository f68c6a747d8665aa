// A first-in, first-out command queue served by one worker thread of its own. Commands run one at
// a time in the order Post accepted them; Stop lets every accepted command run before the thread
// ends, so a release never loses queued work.
//
// Stop called on the worker itself (its owner released from inside a command, for example by a
// frame answering a notification the command sent) cannot wait for the thread it runs on: the
// thread is let go, serves no further command, and once the running command returns it touches
// nothing but the cycle it shares with no one, so the queue and its owner may be gone by then. The
// commands still queued behind the running one are dropped unrun.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

template <class Owner, class Item>
class CWorkerQueue {
  struct Cycle;

 public:
  using Callback = void (Owner::*)(Item*);

  // ownsItems: the worker destroys each item after its callback; otherwise the callback takes the
  // item over. comApartment: the thread would enter a single-threaded apartment; there is no
  // apartment to enter here, the flag is kept for the owner's sake.
  CWorkerQueue(bool ownsItems, int comApartment) : m_bOwnsItems(ownsItems), m_nComFlag(comApartment) {}
  CWorkerQueue(const CWorkerQueue&) = delete;
  CWorkerQueue& operator=(const CWorkerQueue&) = delete;

  // A queue whose worker still runs is stopped first: its thread must never outlive the queue.
  virtual ~CWorkerQueue() { Stop(); }

  // Starts the worker unless one runs; a running cycle keeps its owner and callback.
  void Start(Owner* owner, Callback callback) {
    std::lock_guard state(m_stateLock);
    if (m_thread.joinable()) return;
    auto cycle = std::make_shared<Cycle>(owner, callback, m_bOwnsItems);
    try {
      m_thread = LaunchThread([cycle] { Serve(*cycle); });
    } catch (...) {
      throw std::runtime_error("CWorkerQueue: Thread creation failed!");
    }
    m_cycle = std::move(cycle);
    m_bAccept = true;
  }

  // Queues the item while a cycle is open; a refused item is destroyed here, outside the queue's
  // locks (an item may hold the last reference to the owner).
  bool Post(std::unique_ptr<Item> item) {
    std::unique_ptr<Item> refused;
    std::lock_guard state(m_stateLock);
    if (!m_thread.joinable() || !m_bAccept || !item) {
      refused = std::move(item);
      return false;
    }
    {
      std::lock_guard list(m_cycle->lock);
      m_cycle->items.push_back(std::move(item));
    }
    m_cycle->signal.notify_one();
    return true;
  }

  // A worker closed to new items: it serves every item accepted before, then ends. Whoever holds it
  // waits for that end with Join, on a thread of its choosing.
  class Closed {
   public:
    Closed() = default;
    Closed(Closed&&) noexcept = default;
    Closed& operator=(Closed&&) = delete;
    ~Closed() { Join(); }
    // Returns when the worker has ended. On the worker itself it returns at once: the thread is let
    // go and ends when the running item returns, serving none of the items behind it.
    void Join() {
      if (!m_thread.joinable()) return;
      if (m_thread.get_id() != std::this_thread::get_id()) return m_thread.join();
      {
        std::lock_guard list(m_cycle->lock);
        m_cycle->abandoned = true;
      }
      m_thread.detach();
    }

   private:
    friend class CWorkerQueue;
    std::thread m_thread;
    std::shared_ptr<Cycle> m_cycle;
  };

  // Refuses items from now on and hands the worker over; nothing to join when none runs. A Start
  // after it opens a new cycle at once, beside the closed one.
  Closed Close() {
    Closed closed;
    {
      std::lock_guard state(m_stateLock);
      if (!m_thread.joinable()) return closed;
      m_bAccept = false;
      closed.m_thread = std::move(m_thread);
      closed.m_cycle = std::move(m_cycle);
    }
    {
      std::lock_guard list(closed.m_cycle->lock);
      closed.m_cycle->stop = true;
    }
    closed.m_cycle->signal.notify_one();
    return closed;
  }

  // Ends the worker after every accepted item has run; returns when its thread has ended. On the
  // worker itself it returns at once and the thread ends when the running item returns.
  void Stop() { Close().Join(); }

  // Whether the caller is the worker of the open cycle (not one closed before).
  bool IsWorkerThread() const {
    std::lock_guard state(m_stateLock);
    return m_thread.joinable() && m_thread.get_id() == std::this_thread::get_id();
  }

  bool IsRunning() const {
    std::lock_guard state(m_stateLock);
    return m_thread.joinable() && m_bAccept;
  }
  int ComFlag() const { return m_nComFlag; }

 protected:
  // Creates the worker thread; tests replace it to simulate a failed thread creation.
  virtual std::thread LaunchThread(std::function<void()> body) { return std::thread(std::move(body)); }

 private:
  // Everything one worker thread uses, shared with the queue until Stop and kept alive by the thread
  // itself, so that a thread let go by Stop on itself never reaches into the queue.
  struct Cycle {
    Cycle(Owner* o, Callback c, bool owns) : owner(o), callback(c), ownsItems(owns) {}
    Owner* const owner;
    const Callback callback;
    const bool ownsItems;
    std::mutex lock;  // guards the list and the flags
    std::condition_variable signal;
    std::deque<std::unique_ptr<Item>> items;
    bool stop = false;
    bool abandoned = false;  // stopped from the worker itself: serve nothing more
  };

  static void Serve(Cycle& cycle) {
    for (;;) {
      std::unique_ptr<Item> item;
      {
        // Work is served before stop, so the queue is always emptied before the thread ends.
        std::unique_lock list(cycle.lock);
        cycle.signal.wait(list, [&] { return !cycle.items.empty() || cycle.stop; });
        if (cycle.abandoned || cycle.items.empty()) return;
        item = std::move(cycle.items.front());
        cycle.items.pop_front();
      }
      if (item && cycle.callback) {
        if (cycle.ownsItems)
          (cycle.owner->*cycle.callback)(item.get());
        else
          (cycle.owner->*cycle.callback)(item.release());  // the callback takes the item over
      }
      item.reset();  // may drop the last reference to the owner, which then stops this queue
    }
  }

  mutable std::mutex m_stateLock;  // guards the thread, the cycle and the accept flag
  std::thread m_thread;
  std::shared_ptr<Cycle> m_cycle;
  bool m_bAccept = false;
  const bool m_bOwnsItems;
  const int m_nComFlag;
};
