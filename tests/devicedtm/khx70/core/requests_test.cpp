// The control's requests: the attribute counts of reads and writes, and the page commands on the
// worker. Reads 90 and 91 and the offline save (92) are in the family's every-device suite.
#include "dtmbase/persistence/persistence_manager.h"
#include "khx70_fixture.h"

namespace khx70::test {
namespace {

using RequestTest = Khx70Test;

// A read needs Attribute1..11 and a write Attribute1..26, the save included; a request without them
// (or not XML at all) is refused and changes nothing.
TEST_F(RequestTest, RequestsWithTooFewAttributesAreRefusedAndChangeNothing) {
  Connect();
  EXPECT_EQ(Read(u"1", RequestDocument({}, 10)), E_POINTER);
  EXPECT_EQ(Read(u"91", u"<ViewData"), E_POINTER);
  EXPECT_EQ(Write(u"92", RequestDocument({u"77"}, 25)), E_POINTER);
  EXPECT_EQ(Write(u"2", RequestDocument({u"77"}, 25)), E_POINTER);
  EXPECT_EQ(Value(1), u"08");
  EXPECT_TRUE(ControlUpdates().empty());
  EXPECT_TRUE(TakeAccesses().empty());
  EXPECT_EQ(Read(u"33", RequestDocument({}, 11)), S_OK);  // exactly eleven is enough
  EXPECT_TRUE(control_->WaitForUpdates(1));
}

TEST_F(RequestTest, PageRequestsWithoutAWorkerGetNoReply) {
  ASSERT_EQ(Read(u"1", RequestDocument({}, 11)), S_OK);
  ASSERT_EQ(Write(u"1", RequestDocument({u"41"})), S_OK);
  EXPECT_TRUE(ControlUpdates().empty());
}

TEST_F(RequestTest, ReleaseRunsTheQueuedCommandsFirst) {
  Connect();
  for (int k = 0; k < 5; ++k) ASSERT_EQ(Read(u"28", RequestDocument({}, 11)), S_OK);
  ReleaseCommunication();
  const auto updates = ControlUpdates();
  ASSERT_EQ(updates.size(), 5u);
  for (const auto& [code, text] : updates) EXPECT_EQ(code, 2800);
  EXPECT_EQ(Read(u"90", RequestDocument({}, 11)), S_OK);
  EXPECT_EQ(ControlUpdates().back(), (Update{0, u"<DTMInfo state='OffLine' />"}));
}

// Two instances of the library never talk to their devices at the same time.
TEST_F(RequestTest, PagesOfTwoInstancesNeverOverlap) {
  Connect();
  bus_.DelayAccesses(kAddress, std::chrono::milliseconds(2));
  com::ComPtr<Dtm> second = CreateDtm();
  ASSERT_TRUE(second);
  auto frame = com::ComPtr<krn::test::RecordingFrame>(new krn::test::RecordingFrame());
  auto control = com::ComPtr<krn::test::RecordingControl>(new krn::test::RecordingControl("second"));
  auto channel = sim::CSimulatedChannel::Create(bus_);
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(static_cast<fdt::IPersistStreamInit&>(*second).InitNew(), S_OK);
  ASSERT_EQ(second->Environment(u"KHX70_2", frame.get(), &ok), S_OK);
  ASSERT_EQ(second->InitNew(DeviceTypeText(), &ok), S_OK);
  ASSERT_EQ(second->Config(u"", &ok), S_OK);
  second->Core().BusInformation().SetBusAddress(kAddress);
  ASSERT_TRUE(control->RegisterWith(*second));
  ASSERT_EQ(second->SetCommunication(channel.get(), &ok), S_OK);
  std::u16string reply;
  for (int k = 0; k < 3; ++k) {
    ASSERT_EQ(Read(u"1", RequestDocument({}, 11)), S_OK);
    ASSERT_EQ(second->RequestRead(u"28", RequestDocument({}, 11), &reply), S_OK);
  }
  ASSERT_TRUE(control_->WaitForUpdates(3));
  ASSERT_TRUE(control->WaitForUpdates(3));
  // The log interleaves whole pages only: a run of 10 reads (page 1) or 13 (page 28) at a time.
  const auto accesses = TakeAccesses();
  std::size_t k = 0;
  while (k < accesses.size()) {
    const bool identification = accesses[k].slot == 1 && accesses[k].index == 118;
    const std::size_t length = identification ? 10 : 13;
    ASSERT_LE(k + length, accesses.size());
    for (std::size_t j = k; j < k + length; ++j)
      EXPECT_EQ(accesses[j].slot == 1 && accesses[j].index == 118, j == k && identification);
    k += length;
  }
  second->PrepareToReleaseCommunication(&ok);
  EXPECT_TRUE(frame->Log().WaitFor("OnPreparedToReleaseCommunication"));
  second->ReleaseCommunication(&ok);
  second->PrepareToRelease(&ok);
}

}  // namespace
}  // namespace khx70::test
