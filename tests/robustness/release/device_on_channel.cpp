/*
 * Sets one device DTM up on a simulated bus and times a frame's calls while that bus may be
 * holding the device's access. The constructor takes the DTM as far as its configuration; Connect
 * then hands over the channel and polls until the core reports Connected. The destructor frees the
 * bus before it releases the DTM, and waits for the closing threads last, since these may still be
 * ending work on the bus.
 */
#include "robustness/release/device_on_channel.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "dtmbase/apartment.h"
#include "dtmbase/closing_threads.h"
#include "dtmbase/logger.h"
#include "support/device_dtm_helpers.h"

namespace krn::robustness {

using namespace std::chrono_literals;

DeviceOnChannel::DeviceOnChannel(const family::test::DeviceCase& device) {
  CLogger::Instance().ClearEntries();
  bus_.Plug(kAddress, device.profile());
  channel_ = sim::CSimulatedChannel::Create(bus_);
  dtm_ = device.create();
  // core_ stays null here, so the destructor tests dtm_ first.
  if (!dtm_) return;
  core_ = dtm_.core;
  const DeviceDtmIdentity& identity = core_->Identity();
  VARIANT_BOOL ok = VARIANT_FALSE;
  EXPECT_EQ(dtm_.persist->InitNew(), S_OK);
  EXPECT_EQ(dtm_.dtm->Environment(u"DEVICE_1", frame_.get(), &ok), S_OK);
  EXPECT_EQ(dtm_.dtm->InitNew(krn::test::DeviceTypeText(std::u16string(identity.model),
                                                        std::u16string(identity.deviceDate)),
                              &ok),
            S_OK);
  EXPECT_EQ(dtm_.dtm->Config(u"", &ok), S_OK);
  core_->BusInformation().SetBusAddress(kAddress);
  EXPECT_TRUE(control_->RegisterWith(*dtm_.services));
}

DeviceOnChannel::~DeviceOnChannel() {
  bus_.ReleaseHang(kAddress);  // whatever a failed test left waiting goes on, so the drop can end
  // A frame lets go of a DTM it did not release yet: its base part ends, and with it the reference
  // the DTM holds to itself.
  if (dtm_ && !core_->IsTerminated()) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    dtm_.dtm->PrepareToRelease(&ok);
    PumpApartment();
  }
  dtm_ = {};
  PumpApartment();
  dtmbase::WaitForClosingThreads();
  PumpApartment();
}

void DeviceOnChannel::Connect() {
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(dtm_.dtm->SetCommunication(channel_.get(), &ok), S_OK);
  ASSERT_NE(ok, VARIANT_FALSE);
  ASSERT_TRUE(krn::test::WaitUntil([&] { return core_->GetStateText() == u"Connected"; }, 10s));
}

std::chrono::steady_clock::duration DeviceOnChannel::TimeFrameCall(const std::function<void()>& call) {
  std::mutex mutex;
  std::condition_variable returned;
  bool done = false;
  // Sleeps until the call is done or 3 s have passed. A call that returns after 40 ms ends the
  // wait and leaves the hang in place; one still blocked at 3 s has the access freed and measures
  // about 3 s, far above the 500 ms of kFrameCallLimit.
  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    if (!returned.wait_for(lock, 3s, [&] { return done; })) bus_.ReleaseHang(kAddress);
  });
  const auto start = std::chrono::steady_clock::now();
  call();
  const auto took = std::chrono::steady_clock::now() - start;
  {
    std::lock_guard lock(mutex);
    done = true;
  }
  returned.notify_all();
  watchdog.join();
  return took;
}

}  // namespace krn::robustness
