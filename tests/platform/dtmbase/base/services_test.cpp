// What CDTMCore forwards to the core, the functions and the controls' services, the notifications
// to the frame, the user dialog and the progress ticker.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <system_error>
#include <thread>

#include "com/text.h"
#include "dtm_fixture.h"
#include "dtmbase/dtm_base_impl.h"
#include "dtmbase/function_manager.h"
#include "dtmbase/persistence/persistence_manager.h"
#include "dtmbase/progress_ticker.h"
#include "dtmbase/release_threads.h"
#include "dtmbase/ui_manager.h"
#include "dtmbase/user_dialog.h"
#include "support/recording_control.h"
#include "xml/dom.h"

namespace krn::test {
namespace {

using Args = std::vector<std::u16string>;

// The core's answers must come through unaltered, including S_FALSE, which is a success code and
// would be lost if results were reduced to success or failure. The hook list at the end shows
// which calls reached the core.
TEST_F(DtmTest, UserInterfaceRequestsAndTransfersGoToTheCoreAndCancelIsAnsweredFalse) {
  auto dtm = ConfiguredDtm();
  dtm->Core().ClearHooks();
  std::u16string reply = u"unchanged";
  EXPECT_EQ(dtm->RequestWrite(u"92", u"<ViewData/>", &reply), S_OK);
  EXPECT_EQ(dtm->RequestRead(u"90", u"<ViewData/>", &reply), S_FALSE);  // the core's result unchanged
  VARIANT_BOOL ok = VARIANT_TRUE;
  // The call itself succeeds but the answer is false, and the core never hears of it: the list of
  // hooks below has no entry for i0.
  EXPECT_EQ(dtm->CancelAction(u"i0", &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_FALSE);
  EXPECT_EQ(dtm->DownloadRequest(u"i1", u"", &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  // A core entry that throws is still caught before the frame.
  EXPECT_TRUE(FAILED(dtm->UploadRequest(u"i2", u"", &ok)));
  EXPECT_EQ(ok, VARIANT_FALSE);
  EXPECT_TRUE(Logged(u"C++ Exception", LOG_LEVEL_ERROR));
  EXPECT_THAT(dtm->Core().Hooks(), ::testing::ElementsAre("UIWriteRequest:92", "UIReadRequest:90",
                                                          "RequestDownloadAll:i1", "RequestUploadAll:i2"));
  EXPECT_EQ(reply, u"unchanged");
}

TEST_F(DtmTest, FunctionsOfTheDocumentRunTheHookWhileUserInterfaceAndDisabledOnesAreRefused) {
  // The function is registered from within the InitNew hook, as a real core does it: the managers
  // exist by then, and the function is in place before the instance is configured.
  TestCore::Script().onInitNew = [](TestCore& core) {
    core.GetFunctionManager().RegisterFunction(std::make_unique<CFunctionActiveX>(
        1, u"Test.Control", core.GetUIManager(), u"fdtOnlineParameterize"));
  };
  auto dtm = ConfiguredDtm();
  dtm->Core().ClearHooks();
  VARIANT_BOOL ok = VARIANT_FALSE;

  EXPECT_EQ(dtm->InvokeFunctionRequest(u"run-2", FunctionCall(2), &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  // The frame finds its own request again by the name it passed in; the second argument is the
  // success as 1.
  EXPECT_EQ(frame_->Log().CallsOf("OnInvokedFunctionFinished").at(0).args, (Args{u"run-2", u"1"}));

  // Function 1 opens a control, which the frame has to do itself with the program id it asks for
  // below, so running it as a plain function is refused.
  EXPECT_TRUE(FAILED(dtm->InvokeFunctionRequest(u"run-1", FunctionCall(1), &ok)));
  EXPECT_EQ(ok, VARIANT_FALSE);
  EXPECT_TRUE(Logged(u" (is user interface!)", LOG_LEVEL_ERROR));
  EXPECT_TRUE(FAILED(dtm->InvokeFunctionRequest(u"run-3", FunctionCall(3), &ok)));  // disabled
  EXPECT_TRUE(FAILED(dtm->InvokeFunctionRequest(u"bad", u"not xml", &ok)));
  // Of the four requests only the one for function 2 reached the core, and only that one was
  // reported as finished. A refusal is told through the returned failure alone.
  EXPECT_THAT(dtm->Core().Hooks(), ::testing::ElementsAre("InvokeFunction:2"));
  EXPECT_EQ(frame_->Log().Count("OnInvokedFunctionFinished"), 1u);

  std::u16string progId;
  EXPECT_EQ(dtm->GetActiveXProgId(FunctionCall(1), &progId), S_OK);
  EXPECT_EQ(progId, u"Test.Control");
  EXPECT_TRUE(FAILED(dtm->GetActiveXProgId(FunctionCall(2), &progId)));
  // The variable still held "Test.Control" from the call before, so an empty text proves that a
  // failing call clears it.
  EXPECT_TRUE(progId.empty());
  // Number 1 is already taken by the function registered in InitNew; a number belongs to one
  // function, and a second registration raises.
  EXPECT_THROW(dtm->Core().GetFunctionManager().RegisterFunction(
                   std::make_unique<CFunctionActiveX>(1, u"Other", dtm->Core().GetUIManager())),
               CBaseException);
}

// Builds a second manager on the same core that has no function document, so its XML has to come
// from the registered functions. The core's own manager keeps its document, as the last check
// shows.
TEST_F(DtmTest, WithoutADocumentTheFunctionsAreBuiltFromTheRegisteredOnes) {
  auto dtm = ConfiguredDtm();
  auto& functions = dtm->Core().GetFunctionManager();
  CFunctionManagerImpl fresh(dtm->Core());
  bool online = false;
  fresh.RegisterFunction(std::make_unique<CFunctionBase>(1, u"FunctionName1"));
  // The condition captures the flag by reference and is asked again at each check, so availability
  // follows the state of the program without a new registration.
  fresh.RegisterFunction(std::make_unique<CFunctionActiveX>(
      2, u"Test.Gui", dtm->Core().GetUIManager(), u"fdtOfflineParameterize", [&] { return !online; }));
  EXPECT_FALSE(fresh.HasDocument());
  xml::Document document;
  ASSERT_TRUE(document.LoadXml(fresh.GetXML()));
  const auto elements = document.SelectNodes(u"//Functions/*");
  ASSERT_EQ(elements.size(), 2u);
  // The application id decides the element: a function without one becomes Function, one with it
  // becomes StandardFunction with an ApplicationId child.
  EXPECT_EQ(elements[0].Name(), u"Function");
  EXPECT_EQ(elements[0].GetAttribute(u"fdt:name"), u"Test (en)");  // translated through the language
  EXPECT_EQ(elements[1].Name(), u"StandardFunction");
  EXPECT_EQ(elements[1].FirstChildElement(u"appId:ApplicationId").GetAttribute(u"applicationId"),
            u"fdtOfflineParameterize");
  EXPECT_TRUE(fresh.CheckFunctionAvailable(2));
  online = true;
  EXPECT_FALSE(fresh.CheckFunctionAvailable(2));
  EXPECT_TRUE(fresh.CheckFunctionAvailable(1));
  EXPECT_TRUE(functions.HasDocument());
}

TEST_F(DtmTest, NamedItemsAndTheDataSetLockGoThroughTheBaseServices) {
  auto dtm = ConfiguredDtm();
  com::Variant value;
  EXPECT_EQ(dtm->GetItem(u"NOMEBLUETOOTH", &value), S_OK);
  EXPECT_EQ(value.bstr(), std::optional<std::u16string>(u"value of NOMEBLUETOOTH"));
  VARIANT_BOOL ok = VARIANT_TRUE;
  EXPECT_EQ(dtm->SetItem(u"NOMEBLUETOOTH", com::Variant::Bstr(u"x"), &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_FALSE);  // the hook's answer
  EXPECT_EQ(dtm->LockDataSet(&ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  EXPECT_EQ(frame_->Log().CallsOf("LockDataSet").at(0).args, Args{u"system-tag-1"});
  EXPECT_EQ(dtm->UnlockDataSet(&ok), S_OK);
}

// A frame may read a DTM's parameters from two threads at once (a project saved while a channel reads
// its children's bus addresses): each reader gets a whole document.
TEST_F(DtmTest, TwoThreadsReadTheParametersAtOnce) {
  // One read before the threads start gives the text that every later read must equal; a mixed or
  // cut document would differ from it.
  auto dtm = ConfiguredDtm();
  std::u16string expected;
  ASSERT_EQ(dtm->GetParameters(u"", &expected), S_OK);
  // The threads only count mismatches, and the check follows after both have ended. The counter is
  // atomic because both may raise it at the same moment.
  std::atomic<int> wrong{0};
  const auto read = [&] {
    for (int i = 0; i < 300; ++i) {
      std::u16string parameters;
      if (dtm->GetParameters(u"", &parameters) != S_OK || parameters != expected) ++wrong;
    }
  };
  std::thread first(read), second(read);
  first.join();
  second.join();
  EXPECT_EQ(wrong, 0);
}

// The lock is asked for before the document goes to the core. A refused lock is an answer, S_OK
// with false, whereas a document that cannot be parsed is a failed call.
TEST_F(DtmTest, SetParametersIsRefusedWithoutTheFramesLockAndReachesNoHook) {
  auto dtm = ConfiguredDtm();
  std::u16string parameters;
  ASSERT_EQ(dtm->GetParameters(u"", &parameters), S_OK);
  EXPECT_TRUE(dtm->Core().Saw("GetParameters"));
  frame_->GrantLock(false);
  VARIANT_BOOL ok = VARIANT_TRUE;
  EXPECT_EQ(dtm->SetParameters(u"", parameters, &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_FALSE);
  EXPECT_FALSE(dtm->Core().Saw("SetParameters"));
  frame_->GrantLock(true);
  // The same document is accepted once the lock is granted, so the earlier refusal was due to the
  // lock alone.
  EXPECT_EQ(dtm->SetParameters(u"", parameters, &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  EXPECT_TRUE(dtm->Core().Saw("SetParameters"));
  EXPECT_EQ(dtm->Core().GetPersistenceManager().GetDataSetState(), 1u);
  EXPECT_TRUE(FAILED(dtm->SetParameters(u"", u"not xml", &ok)));
}

TEST_F(DtmTest, NotificationsCarryTheSystemTagAndStatusNotesGoToTheControlsOnlyOnAChange) {
  auto dtm = ConfiguredDtm();
  com::ComPtr<RecordingControl> control(new RecordingControl("ui", true, frame_->SharedLog()));
  ASSERT_TRUE(control->RegisterWith(*dtm));
  CDTMBase& core = dtm->Core();

  // The calls run one after the other on a single worker, so their order is fixed although they do
  // not come from the apartment's thread.
  std::thread worker([&] {  // notifications come from workers too
    core.SignalProgress(u"Upload", 40, true);
    core.SignalProgress(u"", 100, false);
    core.SetIsCommunicating(true);
    core.SetIsCommunicating(true);
    core.SignalError(u"Upload failed!");
    core.SignalUploadFinished(u"up-1", true);
    core.SignalDownloadFinished(u"down-1", false);
    core.SetIsCommunicating(false);
  });
  worker.join();
  // Joining the worker ends the signals but not their delivery to the control, so the updates can
  // be compared only once the manager is idle.
  core.GetUIManager().WaitIdle();

  EXPECT_EQ(frame_->Log().CallsOf("OnProgress").at(0).args, (Args{u"system-tag-1", u"Upload", u"40", u"1"}));
  EXPECT_EQ(frame_->Log().CallsOf("OnProgress").at(1).args, (Args{u"system-tag-1", u"", u"100", u"0"}));
  EXPECT_EQ(frame_->Log().CallsOf("OnErrorMessage").at(0).args, (Args{u"system-tag-1", u"Upload failed!"}));
  EXPECT_EQ(frame_->Log().CallsOf("OnUploadFinished").at(0).args, (Args{u"up-1", u"1"}));
  EXPECT_EQ(frame_->Log().CallsOf("OnDownloadFinished").at(0).args, (Args{u"down-1", u"0"}));
  // Six signals and two repeated states leave three notes. The second SetIsCommunicating(true)
  // changes nothing and is dropped, and progress and errors go to the frame only. The note on the
  // data set stands between the two others, in the order of the signals.
  EXPECT_EQ(control->Updates(),
            (std::vector<std::pair<long, std::u16string>>{{1, u"<DTMInfo isCommunicating='1' />"},
                                                          {1, u"<DTMInfo dataSetState='allDataLoaded' />"},
                                                          {1, u"<DTMInfo isCommunicating='0' />"}}));
  EXPECT_EQ(core.GetPersistenceManager().GetDataSetState(), 3u);
}

// A frame need not offer events, and then notifications are skipped silently. If it offers them
// but a call fails or is declined, the DTM only logs it: nothing is thrown at the code that sent
// the signal.
TEST_F(DtmTest, AFrameWithoutEventsGetsNothingAndFailingFrameCallsAreLogged) {
  frame_->OfferEvents(false);
  auto quiet = ConfiguredDtm();
  quiet->Core().SignalFunctionChanged();
  quiet->Core().SignalError(u"nobody hears this");
  EXPECT_EQ(frame_->Log().Count("OnFunctionChanged") + frame_->Log().Count("OnErrorMessage"), 0u);

  frame_->OfferEvents(true);
  frame_->FailMethod("OnFunctionChanged", E_FAIL);
  frame_->AcceptSaveRequest(false);
  // The frame's behaviour is changed before a fresh instance is created, so this one meets the
  // frame with events from the start.
  auto dtm = ConfiguredDtm();
  dtm->Core().SignalFunctionChanged();
  dtm->Core().GetBaseImpl().SignalSaveRequest();
  EXPECT_TRUE(Logged(u"OnFunctionChanged failed!", LOG_LEVEL_ERROR));
  EXPECT_TRUE(Logged(u"SaveRequest was not accepted!", LOG_LEVEL_ERROR));
}

TEST_F(DtmTest, TheUserDialogReachesTheFrameAndAMissingDialogIsLogged) {
  auto dtm = ConfiguredDtm();
  CUserDialog dialog(dtm->Core());
  dialog.ShowDialog(CUserDialog::kExclamation, u"DTM", u"Function was executed synchronously.");
  const auto calls = frame_->Log().CallsOf("UserDialog");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args[0], u"system-tag-1");
  // The message is parsed before it is checked, so the test depends on its content and not on
  // attribute order or spacing.
  xml::Document message;
  ASSERT_TRUE(message.LoadXml(calls[0].args[1]));
  const xml::Node userMessage = message.SelectSingleNode(u"//UserMessage");
  EXPECT_EQ(userMessage.GetAttribute(u"title"), u"DTM");
  EXPECT_EQ(userMessage.GetAttribute(u"messageType"), u"messageExclamation");
  EXPECT_EQ(userMessage.GetAttribute(u"buttons"), u"buttonsOk");
  EXPECT_EQ(userMessage.GetAttribute(u"defaultButton"), u"buttonOk");
  EXPECT_EQ(message.SelectSingleNode(u"//Line").GetAttribute(u"text"),
            u"Function was executed synchronously.");
  // A message type outside the known ones is a programming error and raises, unlike a frame
  // without a dialog, which is only logged. Type 0 is accepted below.
  EXPECT_THROW(dialog.ShowDialog(9, u"DTM", u"x"), CBaseException);

  frame_->OfferDialog(false);
  auto other = ConfiguredDtm();
  CUserDialog(other->Core()).ShowDialog(0, u"DTM", u"unseen");
  EXPECT_TRUE(Logged(u"UserDialog failed!", LOG_LEVEL_ERROR));
  // The one call is that of the first dialog; the second never reached the frame.
  EXPECT_EQ(frame_->Log().Count("UserDialog"), 1u);
}

// A worker that fails after the frame let its DTM go has nobody to tell: no error, a note.
TEST_F(DtmTest, AUserDialogOfADtmTheFrameLetGoIsNotShownAndNoError) {
  auto dtm = ConfiguredDtm();
  ReleaseInstance(*dtm);
  ASSERT_TRUE(dtm->Core().IsTerminated());
  // Creation and release write entries of their own. Clearing them makes sure that the two checks
  // of the log see only what the dialog wrote.
  CLogger::Instance().ClearEntries();
  CUserDialog(dtm->Core()).ShowDialog(CUserDialog::kExclamation, u"DTM", u"Upload failed.");
  EXPECT_EQ(frame_->Log().Count("UserDialog"), 0u);
  EXPECT_FALSE(Logged(u"UserDialog failed!", LOG_LEVEL_ERROR));
  EXPECT_TRUE(Logged(u"UserDialog not shown: the DTM has no frame", LOG_LEVEL_INFO));
}

// Receives the ticker's reports and keeps only the progress, with the flag as 1 or 0 in the form
// the frame's log uses. The other methods are empty because the interface demands them. The log
// can be waited on, which lets a test follow a ticker that runs on its own thread.
class ProgressRecorder : public IDTMNotification {
 public:
  CallLog log;
  void SignalProgress(const std::u16string& title, short percent, bool show) override {
    log.Add(RecordedCall{"ticker", "Progress", {title, com::FormatDecimal(percent), show ? u"1" : u"0"}});
  }
  void SignalError(const std::u16string&) override {}
  void SignalUploadFinished(const std::u16string&, bool) override {}
  void SignalDownloadFinished(const std::u16string&, bool) override {}
  void SignalFunctionChanged() override {}
  void SignalFunctionFinished(const std::u16string&, bool) override {}
  void SignalPreparedToReleaseCommunication() override {}
};

TEST(ProgressTicker, ReportsZeroAtOnceStepsWrapsAfterHundredAndEndsWithAHiddenHundred) {
  ProgressRecorder receiver;
  bool completed = false;
  CProgressTicker ticker;
  ticker.Initialize(
      receiver, [&] { completed = true; }, true);
  ticker.RunProgress(std::chrono::milliseconds(2), 40, u"Shutdown ... Please wait...");
  // Waiting for five reports, and not for a span of time, keeps the test independent of the
  // machine's speed. More ticks may come before Stop, so the total is checked as at least six and
  // the last report is read from the back.
  ASSERT_TRUE(receiver.log.WaitFor("Progress", 5));
  ticker.Stop();
  ticker.End();
  const auto reports = receiver.log.CallsOf("Progress");
  ASSERT_GE(reports.size(), 6u);
  // With a step of 40 the values run 0, 40, 80. The next would be 120, above 100, so the round
  // starts again with 40 and not with 0 or with the remainder 20.
  const std::vector<std::u16string> expected = {u"0", u"40", u"80", u"40", u"80"};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(reports[i].args, (Args{u"Shutdown ... Please wait...", expected[i], u"1"}));
  }
  // End closes the display with a full bar and the flag off, whatever value the last tick had
  // reached.
  EXPECT_EQ(reports.back().args, (Args{u"Shutdown ... Please wait...", u"100", u"0"}));
  EXPECT_TRUE(completed);
}

// The zero is reported before the thread is started, so the frame already shows a progress when
// the start fails. Stop and End must therefore still work after the exception and take it away
// again. The callback is empty here, which End has to accept.
TEST(ProgressTicker, WithoutAThreadItRefusesToRunAndHidesTheProgressItShowed) {
  ProgressRecorder receiver;
  CProgressTicker ticker;
  ticker.Initialize(receiver, {}, true);
  dtmbase::RefuseReleaseThreadsForTests(true);
  EXPECT_THROW(ticker.RunProgress(std::chrono::milliseconds(2), 40, u"Shutdown"), std::system_error);
  // The switch is global to the process; left on, it would refuse the threads of later tests too.
  dtmbase::RefuseReleaseThreadsForTests(false);
  ticker.Stop();
  ticker.End();
  const auto reports = receiver.log.CallsOf("Progress");
  // Exactly two reports: without a thread there are no ticks between the opening zero and the
  // closing hundred.
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports.front().args, (Args{u"Shutdown", u"0", u"1"}));
  EXPECT_EQ(reports.back().args, (Args{u"Shutdown", u"100", u"0"}));
}

}  // namespace
}  // namespace krn::test
