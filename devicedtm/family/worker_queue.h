// A first-in, first-out command queue served by one worker thread of its own. Commands run one at
// a time in the order Post accepted them; Stop lets every accepted command run before the thread
// ends, so a release never loses queued work.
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
    m_pOwner = owner;
    m_pCallback = callback;
    try {
      m_thread = LaunchThread([this] { ThreadProc(); });
    } catch (...) {
      m_pCallback = nullptr;
      throw std::runtime_error("CWorkerQueue: Thread creation failed!");
    }
    m_bAccept = true;
  }

  // Queues the item while a cycle is open; a refused item is destroyed here.
  bool Post(std::unique_ptr<Item> item) {
    std::lock_guard state(m_stateLock);
    if (!m_thread.joinable() || !m_bAccept || !item) return false;
    {
      std::lock_guard list(m_listLock);
      m_oItemQueue.push_back(std::move(item));
    }
    m_signal.notify_one();
    return true;
  }

  // Ends the worker after every accepted item has run; returns when its thread has ended.
  void Stop() {
    std::thread worker;
    {
      std::lock_guard state(m_stateLock);
      if (m_thread.joinable()) {
        m_bAccept = false;
        worker = std::move(m_thread);
      }
    }
    if (worker.joinable()) {
      {
        std::lock_guard list(m_listLock);
        m_bStop = true;
      }
      m_signal.notify_one();
      worker.join();  // never called from the worker itself: the shutdown thread or the owner stops it
      std::lock_guard list(m_listLock);
      m_bStop = false;
    }
    std::lock_guard state(m_stateLock);
    m_pCallback = nullptr;
  }

  bool IsRunning() const {
    std::lock_guard state(m_stateLock);
    return m_thread.joinable() && m_bAccept;
  }
  int ComFlag() const { return m_nComFlag; }

 protected:
  // The oldest queued item, taken out of the list, or null.
  virtual std::unique_ptr<Item> PopItem() {
    std::lock_guard list(m_listLock);
    if (m_oItemQueue.empty()) return nullptr;
    std::unique_ptr<Item> item = std::move(m_oItemQueue.front());
    m_oItemQueue.pop_front();
    return item;
  }

  // Creates the worker thread; tests replace it to simulate a failed thread creation.
  virtual std::thread LaunchThread(std::function<void()> body) { return std::thread(std::move(body)); }

 private:
  void ThreadProc() {
    for (;;) {
      {
        // Work is served before stop, so the queue is always emptied before the thread ends.
        std::unique_lock list(m_listLock);
        m_signal.wait(list, [this] { return !m_oItemQueue.empty() || m_bStop; });
        if (m_oItemQueue.empty()) return;
      }
      std::unique_ptr<Item> item = PopItem();
      if (!item) continue;
      Callback callback;
      {
        std::lock_guard state(m_stateLock);
        callback = m_pCallback;
      }
      if (callback) (m_pOwner->*callback)(item.get());
      if (!m_bOwnsItems) item.release();
    }
  }

  std::deque<std::unique_ptr<Item>> m_oItemQueue;
  Owner* m_pOwner = nullptr;
  Callback m_pCallback = nullptr;
  mutable std::mutex m_listLock;   // guards the list and the stop request
  mutable std::mutex m_stateLock;  // guards the thread, the accept flag and the callback
  std::condition_variable m_signal;
  std::thread m_thread;
  bool m_bStop = false;
  bool m_bAccept = false;
  const bool m_bOwnsItems;
  const int m_nComFlag;
};
