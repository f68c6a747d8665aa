// Every release of a DTM's communication waits for the prepared notice of that release, however often
// the communication was set and released before: the DTM's release (and whatever it still runs) has
// ended when the frame goes on, at the top of the frame's bus and below QuillonDTM's channel alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include "com/registry.h"
#include "com/text.h"
#include "frame/host/frame_error.h"
#include "frame/host/frame_host.h"
#include "frame/host/registration.h"

namespace frame {
namespace {

using namespace std::chrono_literals;

constexpr char16_t kNoticeQuillon[] = u"QuillonDTM.DTMCore.1";
constexpr char16_t kNoticeKrn40[] = u"KRN40DTM.DTMCore.1";
constexpr std::uint8_t kAddressBelowQuillon = 9;
constexpr int kReleaseRounds = 3;
// What the frame prints right before it releases the communication of a transfer that did not end.
constexpr char kReleasingWarning[] = "releasing its communication lets it end what it runs";

// The text a console prints, which another thread may wait for.
class WatchedText : public std::streambuf {
 public:
  // Waits until `part` stands `count` times in the text; false when `timeout` passes first.
  bool WaitFor(const std::string& part, std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return Count(part) >= count; });
  }
  std::string Text() {
    std::lock_guard lock(mutex_);
    return text_;
  }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char one = traits_type::to_char_type(c);
    xsputn(&one, 1);
    return c;
  }
  std::streamsize xsputn(const char* text, std::streamsize n) override {
    std::lock_guard lock(mutex_);
    text_.append(text, static_cast<std::size_t>(n));
    changed_.notify_all();
    return n;
  }

 private:
  std::size_t Count(const std::string& part) const {
    std::size_t count = 0;
    for (auto at = text_.find(part); at != std::string::npos; at = text_.find(part, at + part.size()))
      ++count;
    return count;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::string text_;
};

// A device DTM at the top of the frame's bus, or below QuillonDTM's channel.
struct Placement {
  const char16_t* progId;
  bool belowQuillon;
};

std::string PlacementName(const Placement& placement) {
  std::string name = Narrow(placement.progId);
  name = name.substr(0, name.find('.'));
  return name + (placement.belowQuillon ? "BelowQuillon" : "AtTheTop");
}

void PrintTo(const Placement& placement, std::ostream* out) {
  *out << PlacementName(placement);
}

class FrameHostReleaseNotice : public ::testing::TestWithParam<Placement> {
 protected:
  static void SetUpTestSuite() { EnsureRegistered(ModuleDirectory()); }

  void SetUp() override {
    if (GetParam().belowQuillon && !com::Registry().FindByProgId(kNoticeQuillon))
      GTEST_SKIP() << "QuillonDTM is not built";
    if (!com::Registry().FindByProgId(GetParam().progId)) GTEST_SKIP() << "the DTM is not built";
  }

  void Open(std::chrono::milliseconds timeout) {
    FrameOptions options;
    options.timeout = timeout;
    frame_ = std::make_unique<CFrameHost>(console_, options);
    if (GetParam().belowQuillon) {
      master_ = &frame_->CreateNew(kNoticeQuillon);
      device_ = &frame_->CreateNew(GetParam().progId, master_);
      frame_->SetBusAddress(*device_, kAddressBelowQuillon);
    } else {
      device_ = &frame_->CreateNew(GetParam().progId);
    }
    address_ = static_cast<std::uint8_t>(device_->entry.busAddress);
  }

  // The prepared notices of the DTM's communication the frame has heard.
  std::size_t NoticesOf(const DtmInstance& instance) const {
    const std::vector<std::string> events = frame_->Site().ReleaseEvents();
    return static_cast<std::size_t>(
        std::count(events.begin(), events.end(),
                   "OnPreparedToReleaseCommunication " + Narrow(instance.entry.systemTag)));
  }

  WatchedText errors_;
  std::ostream errorStream_{&errors_};
  std::ostringstream out_;
  Console console_{out_, errorStream_, false};
  std::unique_ptr<CFrameHost> frame_;
  DtmInstance* master_ = nullptr;
  DtmInstance* device_ = nullptr;
  std::uint8_t address_ = 0;
};

// Each DTM tells the notice from a release thread of its own once its release has run: each round's
// release returns only once that round's notice has come, the device's and QuillonDTM's alike.
TEST_P(FrameHostReleaseNotice, EachReleaseOfTheCommunicationWaitsForItsOwnNotice) {
  Open(20s);
  for (std::size_t round = 1; round <= kReleaseRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    frame_->SetCommunication(*device_);
    frame_->ReleaseCommunication(*device_);
    EXPECT_EQ(NoticesOf(*device_), round);
    if (master_) {
      frame_->ReleaseCommunication(*master_);
      EXPECT_EQ(NoticesOf(*master_), round);
    }
  }
  frame_->ReleaseAll();
  EXPECT_EQ(errors_.Text().find("did not prepare"), std::string::npos) << errors_.Text();
}

INSTANTIATE_TEST_SUITE_P(Devices, FrameHostReleaseNotice,
                         ::testing::Values(Placement{kNoticeKrn40, false}, Placement{kNoticeKrn40, true},
                                           Placement{u"KSM50PDTM.DTMCore.1", true},
                                           Placement{u"KSM51PDTM.DTMCore.1", true},
                                           Placement{u"KRG60PDTM.DTMCore.1", true},
                                           Placement{u"KHX70PPDTM.DTMCore.1", true}),
                         [](const auto& info) { return PlacementName(info.param); });

using FrameHostTimedOutTransfer = FrameHostReleaseNotice;

// A transfer held on the bus past the frame's limit has its communication released, and the device
// answers again while the frame waits for the notice: the transfer ends within the release and has
// its outcome, on the second timed-out transfer of the host as on the first.
TEST_P(FrameHostTimedOutTransfer, EveryTimedOutTransferEndsWithinItsRelease) {
  Open(2s);
  for (std::size_t round = 1; round <= 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    frame_->SetCommunication(*device_);
    frame_->Bus().HangAccesses(address_);
    std::thread device([&] {
      errors_.WaitFor(kReleasingWarning, round, 60s);
      frame_->Bus().ReleaseHang(address_);
    });
    bool uploaded = false;
    EXPECT_NO_THROW(uploaded = frame_->Upload(*device_));
    device.join();
    EXPECT_TRUE(uploaded);
  }
  frame_->ReleaseAll();
}

INSTANTIATE_TEST_SUITE_P(Krn40, FrameHostTimedOutTransfer,
                         ::testing::Values(Placement{kNoticeKrn40, false}, Placement{kNoticeKrn40, true}),
                         [](const auto& info) { return PlacementName(info.param); });

}  // namespace
}  // namespace frame
