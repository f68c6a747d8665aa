// The counted data-set lock with the frame and the save request.
#include <gtest/gtest.h>

#include <thread>

#include "test_instance.h"

namespace {

using namespace persist_test;

struct DataSetLock : ::testing::Test {
  Instance instance;
  RecordingHost& host = instance.host;
  CPersistenceManager& manager = instance.manager;
  void SetUp() override { instance.InitNew(); }
  void MakeClean() { instance.Save(true); }
};

TEST_F(DataSetLock, TheFrameIsAskedOnTheFirstTakeAndTheLastRelease) {
  MakeClean();
  EXPECT_TRUE(manager.Lock());
  EXPECT_TRUE(manager.Lock());
  EXPECT_TRUE(manager.IsLockHeld());
  EXPECT_EQ(host.lockCalls, 1);
  EXPECT_TRUE(manager.Unlock());
  EXPECT_EQ(host.unlockCalls, 0);
  EXPECT_TRUE(manager.Unlock());
  EXPECT_EQ(host.unlockCalls, 1);
  EXPECT_FALSE(manager.IsLockHeld());
  EXPECT_FALSE(manager.Unlock());   // nothing left to release
  EXPECT_EQ(host.saveRequests, 0);  // clean: nothing to report
}

TEST_F(DataSetLock, RefusedWhileTheFrameHoldsTheDataSetOrWithoutContainer) {
  host.grantLock = false;
  EXPECT_FALSE(manager.Lock());
  host.grantLock = true;
  manager.SetFrameHoldsDataSet(true);
  EXPECT_FALSE(manager.Lock());
  manager.SetFrameHoldsDataSet(false);
  host.hasContainer = false;
  EXPECT_FALSE(manager.Lock());
  EXPECT_EQ(host.lockCalls, 1);
}

TEST_F(DataSetLock, AFailedFrameReleaseKeepsTheLock) {
  ASSERT_TRUE(manager.Lock());
  host.grantUnlock = false;
  EXPECT_FALSE(manager.Unlock());
  EXPECT_TRUE(manager.IsLockHeld());
  host.grantUnlock = true;
  EXPECT_TRUE(manager.Unlock());
}

TEST_F(DataSetLock, NotifyModifiedRequestsASaveOnlyWhenDirty) {
  MakeClean();
  manager.NotifyModified();
  EXPECT_EQ(host.saveRequests, 0);
  EXPECT_EQ(host.lockCalls, 0);

  // Not held: taken for the request and released; the release reports once more while still dirty.
  instance.variables[1]->SetValue(u"0F");
  manager.NotifyModified();
  EXPECT_EQ(host.saveRequests, 2);
  EXPECT_EQ(host.lockCalls, 1);
  EXPECT_EQ(host.unlockCalls, 1);
  EXPECT_FALSE(manager.IsLockHeld());

  // Held by a worker: one request, the lock stays.
  ASSERT_TRUE(manager.Lock());
  manager.NotifyModified();
  EXPECT_EQ(host.saveRequests, 3);
  EXPECT_TRUE(manager.IsLockHeld());
}

TEST_F(DataSetLock, NoRequestWhenTheLockCannotBeHad) {
  host.grantLock = false;
  manager.NotifyModified();
  host.grantLock = true;
  manager.SetFrameHoldsDataSet(true);
  manager.NotifyModified();
  host.hasContainer = false;
  manager.NotifyModified();
  EXPECT_EQ(host.saveRequests, 0);
}

// A worker stores values under the lock while the frame's thread saves and measures the data set.
TEST_F(DataSetLock, AWorkerStoringValuesAndTheFrameSavingDoNotRace) {
  std::thread worker([&] {
    for (int i = 0; i < 300; ++i) {
      if (!manager.Lock()) continue;
      instance.variables[1]->SetValue(i % 2 ? u"01" : u"02");
      instance.bus.SetBusAddress(static_cast<std::uint8_t>(i));
      manager.NotifyModified();
      manager.Unlock();
    }
  });
  for (int i = 0; i < 300; ++i) {
    std::uint64_t size = 0;
    EXPECT_EQ(manager.CalculatePersistSize(&size), S_OK);
    // Every stream written meanwhile is whole: it loads into a new instance.
    Instance reader;
    EXPECT_EQ(reader.Load(instance.Save(true)), S_OK);
  }
  worker.join();
  EXPECT_FALSE(manager.IsLockHeld());
}

}  // namespace
