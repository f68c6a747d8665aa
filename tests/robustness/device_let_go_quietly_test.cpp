// A frame lets a device DTM go while its connect is still under way, or asks twice for its release
// (PrepareToReleaseCommunication, PrepareToRelease once or twice, then its last reference) without
// waiting for any notice. Whatever the release cuts short ends quietly: nothing is logged as a fault
// (an information entry at most), in any of many repetitions, on every device.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "com/text.h"
#include "dtmbase/apartment.h"
#include "dtmbase/closing_threads.h"
#include "dtmbase/logger.h"
#include "every_device/family_devices.h"
#include "robustness/release/device_on_channel.h"

namespace krn::robustness {
namespace {

using family::test::DeviceCase;

constexpr int kLetGoRepetitions = 30;

struct LetGoMoment {
  const char* name;
  bool connectEnded;  // the frame waits until the DTM is online before it lets go
  int prepareToRelease;
};
constexpr LetGoMoment kLetGoMoments[] = {
    {"DuringTheConnect", false, 1},
    {"DuringTheConnectPreparedTwice", false, 2},
    {"WhenOnline", true, 1},
    {"WhenOnlinePreparedTwice", true, 2},
};

void PrintTo(const LetGoMoment& moment, std::ostream* out) {
  *out << moment.name;
}

// One DTM of the device on its channel, let go at the moment asked for.
class LetGoDevice : public DeviceOnChannel {
 public:
  using DeviceOnChannel::DeviceOnChannel;

  void LetGo(const LetGoMoment& moment) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    if (moment.connectEnded) {
      Connect();
    } else {
      ASSERT_EQ(dtm_.dtm->SetCommunication(channel_.get(), &ok), S_OK);
    }
    dtm_.dtm->PrepareToReleaseCommunication(&ok);
    for (int k = 0; k < moment.prepareToRelease; ++k) dtm_.dtm->PrepareToRelease(&ok);
    PumpApartment();
    dtm_ = {};
    PumpApartment();
    dtmbase::WaitForClosingThreads();
  }
};

class DeviceLetGoQuietly : public testing::TestWithParam<std::tuple<DeviceCase, LetGoMoment>> {};

TEST_P(DeviceLetGoQuietly, NothingIsLoggedAsAFault) {
  const auto& [device, moment] = GetParam();
  for (int repetition = 0; repetition < kLetGoRepetitions; ++repetition) {
    LetGoDevice dtm(device);
    dtm.LetGo(moment);
    for (const LogEntry& entry : CLogger::Instance().Entries())
      // The state machine's refusal of the frame's second PrepareToRelease is the frame's fault.
      if (entry.level <= LOG_LEVEL_WARNING &&
          entry.detail.find(u"PrepareToRelease is not allowed in state Zombie") == std::u16string::npos)
        ADD_FAILURE() << "repetition " << repetition << " logged as a fault: " << Narrow(entry.text) << " ("
                      << Narrow(entry.detail) << ")";
    if (HasFailure()) break;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryDevice, DeviceLetGoQuietly,
                         testing::Combine(testing::ValuesIn(family::test::FamilyDevices()),
                                          testing::ValuesIn(kLetGoMoments)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace krn::robustness
