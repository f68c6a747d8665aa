// The control's requests and the command worker: page commands in arrival order, and the release
// that lets queued commands run first. Reads 90 and 91, the offline save (92) and transfer requests
// without the communication are in the family's every-device suite.
#include "core_fixture.h"
#include "dtmbase/apartment.h"
#include "dtmbase/closing_threads.h"
#include "dtmbase/logger.h"
#include "dtmbase/ui_manager.h"
#include "simulator/profiles/krn40_profile.h"
#include "xml/dom.h"

namespace krn40::test {
namespace {

constexpr char16_t kOffline[] = u"<DTMInfo state='OffLine' />";

using RequestTest = CoreTest;

TEST_F(RequestTest, AMalformedRequestIsRefusedWithoutReplyStoreOrCommand) {
  RegisterControl();
  SetCommunication();
  bus_.ClearAccessLogs();
  const std::u16string nineteen = RequestDocument({u"5A"}, 19);
  EXPECT_EQ(Write(u"92", nineteen), E_POINTER);
  EXPECT_EQ(Read(u"1", u"not xml"), E_POINTER);
  EXPECT_EQ(Read(u"90", nineteen), E_POINTER);
  EXPECT_EQ(Value(1), u"08");
  EXPECT_TRUE(ControlUpdates().empty());
}

TEST_F(RequestTest, CommandsRunInArrivalOrderAndTheReleaseRunsTheQueuedOnesFirst) {
  RegisterControl();
  SetCommunication();
  // Hold the worker inside the first page read so that the other commands wait in the queue.
  bus_.HangAccesses(kAddress);
  ASSERT_EQ(Read(u"1"), S_OK);
  ASSERT_TRUE(bus_.WaitForHungAccesses(1, std::chrono::seconds(5)));
  for (const char16_t* code : {u"900", u"901", u"902"}) ASSERT_EQ(Read(code), S_OK);  // no pages: (0, "")
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(dtm_->UploadRequest(u"up-1", u"", &ok), S_OK);
  ASSERT_NE(ok, VARIANT_FALSE);
  ASSERT_EQ(dtm_->PrepareToReleaseCommunication(&ok), S_OK);  // answered at once
  EXPECT_NE(ok, VARIANT_FALSE);
  EXPECT_EQ(Core().GetStateText(), u"Disconnected");
  EXPECT_EQ(FrameLog().Count("OnPreparedToReleaseCommunication"), 0u);
  bus_.ReleaseHang(kAddress);
  ASSERT_TRUE(FrameLog().WaitFor("OnPreparedToReleaseCommunication"));
  // The page replies in arrival order, then the queued upload, all before the prepared notice.
  std::vector<std::string> order;
  for (const std::string& call : FrameLog().Sequence())
    if (call == "frame.OnUploadFinished" || call == "frame.OnPreparedToReleaseCommunication")
      order.push_back(call);
  EXPECT_EQ(order,
            (std::vector<std::string>{"frame.OnUploadFinished", "frame.OnPreparedToReleaseCommunication"}));
  Updates pages;
  for (const auto& update : ControlUpdates())
    if (update.first == 0 || update.first == 100) pages.push_back(update);
  ASSERT_EQ(pages.size(), 4u);
  EXPECT_EQ(pages[0].first, 100);
  for (std::size_t k = 1; k < 4; ++k) EXPECT_EQ(pages[k], (std::pair<long, std::u16string>{0, u""}));
  // The upload ran on an open connection, yet the instance never looks online again during the release.
  EXPECT_EQ(Core().GetStateText(), u"Disconnected");
  EXPECT_EQ(Read(u"90"), S_OK);
  EXPECT_EQ(ControlUpdates().back(), (std::pair<long, std::u16string>{0, kOffline}));
  const auto progress = FrameLog().CallsOf("OnProgress");
  EXPECT_TRUE(std::any_of(progress.begin(), progress.end(),
                          [](const auto& call) { return call.args[1] == u"Shutdown ... Please wait..."; }));
  EXPECT_EQ(dtm_->ReleaseCommunication(&ok), S_OK);
}

TEST_F(RequestTest, ConnectAgainstAnAbsentDeviceLogsOnceAndStaysDisconnected) {
  bus_.Unplug(kAddress);
  CLogger::Instance().ClearEntries();
  SetCommunication(false);
  ASSERT_TRUE(WaitUntil(
      [&] { return !channel_->Requests().empty() && channel_->WaitIdle(std::chrono::seconds(1)); }));
  ASSERT_TRUE(WaitUntil([&] {
    for (const LogEntry& e : CLogger::Instance().Entries())
      if (e.level == LOG_LEVEL_ERROR) return true;
    return false;
  }));
  std::size_t errors = 0;
  for (const LogEntry& e : CLogger::Instance().Entries()) errors += e.level == LOG_LEVEL_ERROR ? 1 : 0;
  EXPECT_EQ(errors, 1u);
  EXPECT_EQ(Core().GetStateText(), u"Disconnected");
}

TEST_F(RequestTest, WithoutAShutdownThreadTheReleaseRunsOnTheCallersThreadAndIsStillSignalled) {
  RegisterControl();
  SetCommunication();
  for (const char16_t* code : {u"900", u"901"}) ASSERT_EQ(Read(code), S_OK);
  CLogger::Instance().ClearEntries();
  CDTMCoreImpl::FailShutdownThreadForTests(true);
  VARIANT_BOOL ok = VARIANT_FALSE;
  EXPECT_EQ(dtm_->PrepareToReleaseCommunication(&ok), S_OK);
  CDTMCoreImpl::FailShutdownThreadForTests(false);
  EXPECT_NE(ok, VARIANT_FALSE);
  EXPECT_EQ(FrameLog().Count("OnPreparedToReleaseCommunication"), 1u);  // already within the call
  EXPECT_EQ(ControlUpdates(), (Updates{{0, u""}, {0, u""}}));           // the queued commands ran first
  const auto entries = CLogger::Instance().Entries();
  EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const LogEntry& e) {
    return e.level == LOG_LEVEL_ERROR && e.text == u"Shutdown thread could not be started";
  }));
  EXPECT_EQ(dtm_->ReleaseCommunication(&ok), S_OK);
}

TEST_F(RequestTest, AnUnknownCommandKindDoesNothingAndLogsNothing) {
  CLogger::Instance().ClearEntries();
  CommandRequest command;
  command.m_nCommand = 7;
  Core().ProcessCommand(&command);
  Core().ProcessCommand(nullptr);
  EXPECT_TRUE(CLogger::Instance().Entries().empty());
}

TEST_F(RequestTest, DestroyingAnInstanceWhoseWorkerStillRunsStopsTheWorkerFirst) {
  RegisterControl();
  SetCommunication();
  bus_.HangAccesses(kAddress);
  for (const char16_t* code : {u"1", u"2", u"3"}) ASSERT_EQ(Read(code), S_OK);
  ASSERT_TRUE(bus_.WaitForHungAccesses(1, std::chrono::seconds(5)));
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(dtm_->PrepareToRelease(&ok), S_OK);  // no release of the communication before
  PumpApartment();
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    bus_.ReleaseHang(kAddress);
  });
  dtm_.reset();  // the instance ends on a thread of its own, which finishes the queued reads first
  release.join();
  dtmbase::WaitForClosingThreads();
  bus_.ClearInjection(kAddress);
  EXPECT_FALSE(bus_.AccessLog(kAddress).empty());
}

}  // namespace
}  // namespace krn40::test
