// The data-set replies (9100) of every device reach the controls in the order of the data sets they
// show: an offline read (91) and an offline save (92) on threads of their own never leave a control
// on the data set from before the save.
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "every_device/any_device.h"

namespace family::test {
namespace {

class DataSetReplies : public EveryDevice {
 protected:
  // The values of an offline save that gives every variable it takes its text, row 1 `first`.
  std::vector<std::u16string> SaveValuesWith(const std::u16string& first) {
    std::vector<std::u16string> values;
    for (std::size_t row = 1; row <= Identity().offlineSaveValues; ++row) values.push_back(Value(row));
    values[0] = first;
    return values;
  }
  // The data-set reply the control got last.
  std::u16string LastDataSetReply() {
    const std::vector<Update> replies = Replies();
    for (auto reply = replies.rbegin(); reply != replies.rend(); ++reply)
      if (reply->first == 9100) return reply->second;
    return {};
  }
};

// Each trial starts offline reads and one offline save together, the save changing row 1 to the
// other of two texts; once every reply is delivered, the last one must show the data set as it
// stands.
TEST_P(DataSetReplies, ReachTheControlsInTheOrderOfTheDataSetsTheyShow) {
  constexpr int kTrials = 100;
  constexpr int kReaders = 3;
  const std::u16string held = Value(1);
  const std::vector<std::u16string> saves[2] = {
      SaveValuesWith(std::u16string(held.size(), held[0] == u'A' ? u'B' : u'A')), SaveValuesWith(held)};
  for (int trial = 0; trial < kTrials; ++trial) {
    std::latch start(kReaders + 2);
    std::vector<std::thread> threads;
    for (int reader = 0; reader < kReaders; ++reader)
      threads.emplace_back([&] {
        start.arrive_and_wait();
        EXPECT_EQ(Read(u"91"), S_OK);
      });
    threads.emplace_back([&] {
      start.arrive_and_wait();
      EXPECT_EQ(Write(u"92", saves[trial % 2]), S_OK);
    });
    start.arrive_and_wait();
    for (std::thread& thread : threads) thread.join();
    ASSERT_EQ(Value(1), saves[trial % 2][0]);
    ASSERT_TRUE(LastDataSetReply() == Core().Changes().ViewDocument())
        << "trial " << trial << ": the controls were left on an older data set";
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, DataSetReplies, testing::ValuesIn(FamilyDevices()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace family::test
