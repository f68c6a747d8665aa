#include "devicedtm/family/worker_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Item {
  int id = 0;
  std::atomic<int>* destroyed = nullptr;
  ~Item() {
    if (destroyed) ++*destroyed;
  }
};

// Records the items it runs; can hold the worker inside a callback until released.
struct Recorder {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<int> ran;
  bool hold = false;
  bool inside = false;

  void Run(Item* item) {
    std::unique_lock guard(lock);
    inside = true;
    changed.notify_all();
    changed.wait(guard, [this] { return !hold; });
    ran.push_back(item->id);
    inside = false;
    changed.notify_all();
  }
  void WaitInside() {
    std::unique_lock guard(lock);
    changed.wait(guard, [this] { return inside; });
  }
  void Release() {
    std::lock_guard guard(lock);
    hold = false;
    changed.notify_all();
  }
  std::vector<int> Ran() {
    std::lock_guard guard(lock);
    return ran;
  }
};

using Queue = CWorkerQueue<Recorder, Item>;

std::unique_ptr<Item> MakeItem(int id, std::atomic<int>* destroyed = nullptr) {
  auto item = std::make_unique<Item>();
  item->id = id;
  item->destroyed = destroyed;
  return item;
}

TEST(WorkerQueue, RefusesBeforeStartAndAfterStop) {
  Recorder recorder;
  Queue queue(true, 1);
  std::atomic<int> destroyed{0};
  EXPECT_FALSE(queue.Post(MakeItem(1, &destroyed)));
  EXPECT_EQ(destroyed, 1);  // a refused item does not leak
  queue.Stop();             // a queue that never started stops at once
  queue.Start(&recorder, &Recorder::Run);
  queue.Stop();
  EXPECT_FALSE(queue.Post(MakeItem(2)));
  EXPECT_TRUE(recorder.Ran().empty());
}

TEST(WorkerQueue, RunsABurstInPostingOrderAndDestroysEachItem) {
  Recorder recorder;
  Queue queue(true, 1);
  std::atomic<int> destroyed{0};
  queue.Start(&recorder, &Recorder::Run);
  for (int id = 1; id <= 5; ++id) ASSERT_TRUE(queue.Post(MakeItem(id, &destroyed)));
  queue.Stop();
  EXPECT_EQ(recorder.Ran(), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(destroyed, 5);
}

TEST(WorkerQueue, StopRunsEveryQueuedItemFirstAndRefusesPostsMeanwhile) {
  Recorder recorder;
  recorder.hold = true;
  Queue queue(true, 1);
  queue.Start(&recorder, &Recorder::Run);
  for (int id = 1; id <= 3; ++id) ASSERT_TRUE(queue.Post(MakeItem(id)));
  recorder.WaitInside();
  std::thread stopper([&] { queue.Stop(); });
  while (queue.IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(queue.Post(MakeItem(4)));  // Stop has begun: refused although the thread still works
  recorder.Release();
  stopper.join();
  EXPECT_EQ(recorder.Ran(), (std::vector<int>{1, 2, 3}));
}

TEST(WorkerQueue, SecondStartKeepsTheRunningCycleAndStartAfterStopOpensANewOne) {
  Recorder first, second;
  Queue queue(true, 1);
  queue.Start(&first, &Recorder::Run);
  queue.Start(&second, &Recorder::Run);
  ASSERT_TRUE(queue.Post(MakeItem(1)));
  queue.Stop();
  EXPECT_EQ(first.Ran(), std::vector<int>{1});
  EXPECT_TRUE(second.Ran().empty());
  queue.Start(&second, &Recorder::Run);
  ASSERT_TRUE(queue.Post(MakeItem(2)));
  queue.Stop();
  EXPECT_EQ(second.Ran(), std::vector<int>{2});
}

TEST(WorkerQueue, DestroyingARunningQueueRunsItsItemsAndJoins) {
  Recorder recorder;
  {
    Queue queue(true, 1);
    queue.Start(&recorder, &Recorder::Run);
    for (int id = 1; id <= 3; ++id) ASSERT_TRUE(queue.Post(MakeItem(id)));
  }
  EXPECT_EQ(recorder.Ran(), (std::vector<int>{1, 2, 3}));
}

// An owner that stops its own queue from inside a command and destroys it, as a DTM released by a
// frame inside a notification the command sent.
struct SelfStopper {
  CWorkerQueue<SelfStopper, Item>* queue = nullptr;
  std::vector<int> ran;
  std::atomic<bool> go{false};
  std::atomic<bool> stopped{false};
  void Run(Item* item) {
    ran.push_back(item->id);
    if (item->id != 1) return;
    while (!go) std::this_thread::yield();
    queue->Stop();  // returns at once: it cannot wait for the thread it runs on
    EXPECT_FALSE(queue->Post(MakeItem(9)));
    delete queue;  // the thread touches nothing of the queue once this command returns
    queue = nullptr;
    stopped = true;
  }
};

TEST(WorkerQueue, StopOnTheWorkerReturnsAndTheThreadEndsAfterTheRunningItemWithoutTheQueue) {
  SelfStopper owner;
  std::atomic<int> destroyed{0};
  owner.queue = new CWorkerQueue<SelfStopper, Item>(true, 1);
  owner.queue->Start(&owner, &SelfStopper::Run);
  ASSERT_TRUE(owner.queue->Post(MakeItem(1, &destroyed)));
  ASSERT_TRUE(owner.queue->Post(MakeItem(2, &destroyed)));
  owner.go = true;  // item 1 stops the queue only once item 2 waits behind it
  // Item 1 is destroyed after its command; item 2, queued behind it, is dropped unrun.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (destroyed < 2 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(destroyed, 2);
  EXPECT_TRUE(owner.stopped);
  EXPECT_EQ(owner.ran, std::vector<int>{1});
}

class FailingQueue : public Queue {
 public:
  FailingQueue() : Queue(true, 1) {}

 protected:
  std::thread LaunchThread(std::function<void()>) override {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  }
};

TEST(WorkerQueue, FailedThreadCreationRaisesAndStaysIdle) {
  Recorder recorder;
  FailingQueue queue;
  try {
    queue.Start(&recorder, &Recorder::Run);
    FAIL() << "Start did not raise";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "CWorkerQueue: Thread creation failed!");
  }
  EXPECT_FALSE(queue.Post(MakeItem(1)));
}

}  // namespace
