// The life of a DTM object through CDTMCore as a frame drives it: creation, the new and the stored
// road to Configured, the communication, and the decoupled release.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "com/stream.h"
#include "dtm_fixture.h"
#include "dtmbase/function_manager.h"
#include "dtmbase/persistence/persistence_manager.h"
#include "dtmbase/ui_manager.h"
#include "support/recording_control.h"

namespace krn::test {
namespace {

using ::testing::ElementsAre;

// Runs a method that answers through an out parameter and hands back the answer alone. The HRESULT
// is dropped, and because the result starts as VARIANT_FALSE, a call that fails without writing it
// reads as a refusal.
VARIANT_BOOL Call(HRESULT (TestDtm::*method)(VARIANT_BOOL*), TestDtm& dtm) {
  VARIANT_BOOL result = VARIANT_FALSE;
  (dtm.*method)(&result);
  return result;
}

TEST_F(DtmTest, CreationConfiguresTheLoggerBeforeTheBasePartAndSetsLanguage1033) {
  auto dtm = NewDtm();
  // The order matters as much as the content: the logger hook runs while there are no managers
  // yet, so a core must not reach for them there, while the language hook that follows may.
  EXPECT_THAT(dtm->Core().Hooks(), ElementsAre("GetLoggerConfiguration:no-managers", "SetLanguage:1033"));
  EXPECT_EQ(dtm->Core().GetState(), DtmState::Up);
  EXPECT_EQ(dtm->Core().GetLanguage(), u"1033");
  // The language hook could publish its functions: the base part existed by then.
  EXPECT_TRUE(dtm->Core().GetFunctionManager().HasDocument());
  CLSID id;
  EXPECT_EQ(dtm->GetClassID(&id), S_OK);
  EXPECT_EQ(id, kTestClassId);
}

// The language outlives the instance it was set on. The second object gets no SetLanguage call of
// its own, yet its creation hook already receives 1031 in place of the 1033 of a first start.
TEST_F(DtmTest, ALaterInstanceStartsWithTheLanguageTheFrameSetOnAnEarlierOne) {
  auto first = NewDtm();
  VARIANT_BOOL ok = VARIANT_FALSE;
  EXPECT_EQ(first->SetLanguage(1031, &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  EXPECT_EQ(frame_->Log().Count("OnFunctionChanged"), 0u);  // no frame known yet: nothing sent

  auto second = NewDtm();
  EXPECT_THAT(second->Core().Hooks(), ElementsAre("GetLoggerConfiguration:no-managers", "SetLanguage:1031"));
}

// Three calls walk through the cases: the language already set, a new one, and one without
// translations. Clearing the hooks first removes those of the creation, so an empty list proves
// that the first call stopped before the hook.
TEST_F(DtmTest, SetLanguageCallsTheHookOnlyOnAChangeAndKeepsTheLanguageWhenTheHookFails) {
  auto dtm = ConfiguredDtm();
  dtm->Core().ClearHooks();
  VARIANT_BOOL ok = VARIANT_FALSE;

  EXPECT_EQ(dtm->SetLanguage(1033, &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  EXPECT_TRUE(dtm->Core().Hooks().empty());

  EXPECT_EQ(dtm->SetLanguage(1031, &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  // The frame is known by now, so the change of language is reported to it: function names are
  // translated and the frame has to read them again.
  EXPECT_EQ(frame_->Log().CallsOf("OnFunctionChanged").at(0).args,
            std::vector<std::u16string>{u"system-tag-1"});

  EXPECT_TRUE(FAILED(dtm->SetLanguage(1036, &ok)));  // not in the localization document
  EXPECT_EQ(ok, VARIANT_FALSE);
  EXPECT_EQ(dtm->Core().GetLanguage(), u"1031");
  // The count stays at one, from the change to 1031. A failed change sends no notification, and
  // the former language remains in force.
  EXPECT_EQ(frame_->Log().Count("OnFunctionChanged"), 1u);
}

// The road of a new instance takes four calls in a fixed order: InitNew without arguments,
// Environment, InitNew with the device type, and Config. The state is noted after each call, so a
// step that skips or merges states shows up in the list.
TEST_F(DtmTest, ANewInstanceGoesUpNewCreatedNewEnabledRunningConfigured) {
  auto dtm = NewDtm();
  VARIANT_BOOL ok = VARIANT_FALSE;
  std::vector<DtmState> states;
  EXPECT_EQ(dtm->InitNew(), S_OK);
  states.push_back(dtm->Core().GetState());
  EXPECT_EQ(dtm->Environment(u"system-tag-1", frame_.get(), &ok), S_OK);
  states.push_back(dtm->Core().GetState());
  EXPECT_EQ(dtm->InitNew(kTestDeviceType, &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  states.push_back(dtm->Core().GetState());

  // Not yet configured: the frame may not save.
  com::ComPtr<com::CMemoryStream> stream(new com::CMemoryStream());
  EXPECT_TRUE(FAILED(dtm->Save(stream.get(), true)));
  EXPECT_TRUE(Logged(u"IPersistStreamInit::Save is not allowed in state Running", LOG_LEVEL_ERROR));

  EXPECT_EQ(dtm->Config(u"", &ok), S_OK);
  states.push_back(dtm->Core().GetState());
  EXPECT_THAT(states, ElementsAre(DtmState::NewCreated, DtmState::NewEnabled, DtmState::Running,
                                  DtmState::Configured));
  EXPECT_THAT(dtm->Core().Hooks(), ElementsAre("GetLoggerConfiguration:no-managers", "SetLanguage:1033",
                                               "VerifyDeviceType:TestDevice", "InitNew:TestDevice"));
  // The very call refused in Running succeeds in Configured, so it was the state that blocked it
  // and not the stream.
  EXPECT_EQ(dtm->Save(stream.get(), true), S_OK);
  EXPECT_FALSE(stream->bytes().empty());
}

// On the stored road one Load takes the place of both InitNew calls. The device type comes out of
// the stream, so Environment leads straight from ExistingCreated to Running, without the
// NewEnabled stop of a new instance.
TEST_F(DtmTest, AStoredInstanceGoesUpExistingCreatedRunningConfigured) {
  auto stored = ConfiguredDtm();
  com::ComPtr<com::CMemoryStream> stream(new com::CMemoryStream());
  ASSERT_EQ(stored->Save(stream.get(), true), S_OK);
  // Saving moves the stream's position forward, so it has to be rewound or Load would start
  // reading behind the data.
  stream->Seek(0, com::SeekOrigin::Begin, nullptr);

  auto dtm = NewDtm();
  dtm->Core().ClearHooks();
  ASSERT_EQ(dtm->Load(stream.get()), S_OK);
  EXPECT_EQ(dtm->Core().GetState(), DtmState::ExistingCreated);
  // The device type hooks run inside Load, before the instance has been given a frame; a core must
  // not count on one in its InitNew hook.
  EXPECT_THAT(dtm->Core().Hooks(), ElementsAre("VerifyDeviceType:TestDevice", "InitNew:TestDevice",
                                               "OnStateNotification:2", "OnStateNotification:3"));
  VARIANT_BOOL ok = VARIANT_FALSE;
  dtm->Environment(u"system-tag-2", frame_.get(), &ok);
  EXPECT_EQ(dtm->Core().GetState(), DtmState::Running);
  dtm->Config(u"", &ok);
  EXPECT_EQ(dtm->Core().GetState(), DtmState::Configured);
}

// A refusal is an ordinary answer: the call returns S_OK and the refusal is in the out parameter.
// That parameter starts as VARIANT_TRUE, so reading VARIANT_FALSE afterwards proves it was
// written.
TEST_F(DtmTest, ARefusedDeviceTypeIsLoggedAndReportedAndReachesNoInitNew) {
  auto dtm = NewDtm();
  VARIANT_BOOL ok = VARIANT_TRUE;
  dtm->InitNew();
  dtm->Environment(u"system-tag-1", frame_.get(), &ok);
  EXPECT_EQ(dtm->InitNew(kOtherDeviceType, &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_FALSE);
  EXPECT_TRUE(Logged(u"Device type was not accepted!", LOG_LEVEL_ERROR));
  EXPECT_EQ(frame_->Log().CallsOf("OnErrorMessage").at(0).args,
            (std::vector<std::u16string>{u"system-tag-1", u"Device type was not accepted!"}));
  EXPECT_TRUE(dtm->Core().Saw("VerifyDeviceType"));
  EXPECT_FALSE(dtm->Core().Saw("InitNew"));
  // The instance stays where Environment left it and keeps no device type, so a refusal leaves
  // nothing half initialised.
  EXPECT_EQ(dtm->Core().GetState(), DtmState::NewEnabled);
  EXPECT_FALSE(dtm->Core().GetPersistenceManager().HasDeviceType());
}

TEST_F(DtmTest, AnInitNewHookThatThrowsIsLoggedAndAnsweredFalse) {
  TestCore::Script().throwInInitNew = true;
  auto dtm = NewDtm();
  VARIANT_BOOL ok = VARIANT_TRUE;
  dtm->InitNew();
  dtm->Environment(u"system-tag-1", frame_.get(), &ok);
  // Unlike a refused device type, an exception from the hook becomes a failed HRESULT. The out
  // parameter is still set to false, so a frame that looks only at the answer also sees the
  // failure.
  EXPECT_TRUE(FAILED(dtm->InitNew(kTestDeviceType, &ok)));
  EXPECT_EQ(ok, VARIANT_FALSE);
  EXPECT_TRUE(Logged(u"C++ Exception", LOG_LEVEL_ERROR));
  EXPECT_EQ(dtm->Core().GetState(), DtmState::NewEnabled);
}

// One way for the SetCommunication hook to fail: the answer it gives, and whether it throws. The
// row that throws has a true answer, so that only the exception can be the cause of the failure.
struct SetCommunicationFailure {
  const char* name;
  bool answer;
  bool throws;
};

class SetCommunicationFails : public DtmTest,
                              public ::testing::WithParamInterface<SetCommunicationFailure> {};

TEST_P(SetCommunicationFails, LeavesTheInstanceConfiguredWithoutAChannel) {
  TestCore::Script().setCommunication = GetParam().answer;
  TestCore::Script().throwInSetCommunication = GetParam().throws;
  auto dtm = ConfiguredDtm();
  com::ComPtr<NullChannel> channel(new NullChannel());
  VARIANT_BOOL ok = VARIANT_TRUE;
  dtm->SetCommunication(channel.get(), &ok);
  EXPECT_EQ(ok, VARIANT_FALSE);
  EXPECT_TRUE(dtm->Core().Saw("SetCommunication"));
  EXPECT_EQ(dtm->Core().GetState(), DtmState::Configured);
  EXPECT_FALSE(dtm->Core().GetCommunication());
  // The one remaining reference is the test's own pointer. A count of 2 would mean that the failed
  // call still held the channel.
  EXPECT_EQ(channel->RefCount(), 1u);  // the base library let go of it
}

// The lambda uses the row's name as the suffix of the test's name, which must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Hook, SetCommunicationFails,
                         ::testing::Values(SetCommunicationFailure{"AnswersFalse", false, false},
                                           SetCommunicationFailure{"Throws", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The full round of a channel: SetCommunication leads to CommunicationSet, preparing tells the
// frame that it may go on, and releasing drops the channel and leads back to Configured, from
// where it started.
TEST_F(DtmTest, TheCommunicationIsSetPreparedAndReleased) {
  auto dtm = ConfiguredDtm();
  com::ComPtr<NullChannel> channel(new NullChannel());
  VARIANT_BOOL ok = VARIANT_FALSE;
  EXPECT_EQ(dtm->SetCommunication(channel.get(), &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  EXPECT_EQ(dtm->Core().GetState(), DtmState::CommunicationSet);
  EXPECT_EQ(dtm->Core().GetCommunication().get(), channel.get());

  EXPECT_EQ(Call(&TestDtm::PrepareToReleaseCommunication, *dtm), VARIANT_TRUE);
  EXPECT_EQ(frame_->Log().CallsOf("OnPreparedToReleaseCommunication").at(0).args,
            std::vector<std::u16string>{u"system-tag-1"});
  EXPECT_EQ(Call(&TestDtm::ReleaseCommunication, *dtm), VARIANT_TRUE);
  EXPECT_EQ(dtm->Core().GetState(), DtmState::Configured);
  EXPECT_FALSE(dtm->Core().GetCommunication());
}

// The answer to PrepareToReleaseCommunication only says that the preparation was accepted. A core
// that still has work to finish holds the notification back and must send it itself, otherwise the
// frame is never told that the channel is free.
TEST_F(DtmTest, ACoreThatCompletesTheReleaseLaterSignalsItItself) {
  TestCore::Script().completesReleaseLater = true;
  auto dtm = ConfiguredDtm();
  com::ComPtr<NullChannel> channel(new NullChannel());
  VARIANT_BOOL ok = VARIANT_FALSE;
  dtm->SetCommunication(channel.get(), &ok);
  EXPECT_EQ(Call(&TestDtm::PrepareToReleaseCommunication, *dtm), VARIANT_TRUE);
  EXPECT_EQ(frame_->Log().Count("OnPreparedToReleaseCommunication"), 0u);
  dtm->Core().SignalPreparedToReleaseCommunication();
  EXPECT_EQ(frame_->Log().Count("OnPreparedToReleaseCommunication"), 1u);
}

TEST_F(DtmTest, PrepareToReleaseClosesTheControlsGoesZombieAndReleasesFromTheApartment) {
  // The counter is shared by all test cores, so objects destroyed in earlier tests would otherwise
  // be counted here.
  TestCore::Destroyed() = 0;
  // The object is created directly because the test must control its references: the counts of
  // destroyed cores below hold only if resetting this pointer gives up the last reference outside
  // the library.
  auto dtm = CreateTestDtm();
  StartNewInstance(*dtm, frame_.get());
  com::ComPtr<RecordingControl> control(new RecordingControl("ui", true, frame_->SharedLog()));
  ASSERT_TRUE(control->RegisterWith(*dtm));

  EXPECT_EQ(Call(&TestDtm::PrepareToRelease, *dtm), VARIANT_TRUE);
  EXPECT_EQ(dtm->Core().GetState(), DtmState::Zombie);
  EXPECT_TRUE(Logged(u"DTM is in zombie state"));
  EXPECT_EQ(frame_->Log().Count("OnPreparedToRelease"), 0u);  // decoupled from the frame's call
  EXPECT_FALSE(dtm->Core().IsTerminated());

  // The frame may drop its reference before the apartment runs the release: the object waits.
  TestDtm* raw = dtm.get();
  // This drops the test's only reference. The release waiting for the apartment keeps the object
  // alive, so the count of destroyed cores stays at 0.
  dtm.reset();
  EXPECT_EQ(TestCore::Destroyed(), 0);
  // The raw pointer is still valid thanks to the waiting release. AddRef takes a new reference and
  // Attach adopts it without adding another, so the later reset balances exactly.
  raw->AddRef();
  dtm = com::ComPtr<TestDtm>::Attach(raw);

  // One piece of work was waiting, and running it sends the notification. The control was closed
  // before that, within the frame's own call, so the sequence ends with the frame.
  EXPECT_EQ(PumpApartment(), 1u);
  EXPECT_EQ(frame_->Log().Sequence(),
            (std::vector<std::string>{"control:ui.Registered", "control:ui.PrepareToRelease",
                                      "frame.OnPreparedToRelease"}));
  EXPECT_EQ(frame_->Log().CallsOf("OnPreparedToRelease").at(0).args,
            std::vector<std::u16string>{u"system-tag-1"});
  EXPECT_TRUE(dtm->Core().IsTerminated());
  // Terminated and destroyed are two steps: the base part is shut down, but the object itself
  // lives until the last reference goes two lines below.
  EXPECT_EQ(TestCore::Destroyed(), 0);
  dtm.reset();
  EXPECT_EQ(TestCore::Destroyed(), 1);
}

// A released object can still be called by whoever holds a reference. Calls that need the base
// part return a failure but clear their out parameters first: the text starts as "x" and must end
// empty, the flag starts true and must end false.
TEST_F(DtmTest, AfterTheReleaseEveryCallFailsCleanly) {
  auto dtm = ConfiguredDtm();
  ReleaseInstance(*dtm);
  ASSERT_TRUE(dtm->Core().IsTerminated());

  std::u16string text = u"x";
  EXPECT_TRUE(FAILED(dtm->GetFunctions(u"", &text)));
  EXPECT_TRUE(text.empty());
  VARIANT_BOOL ok = VARIANT_TRUE;
  EXPECT_TRUE(FAILED(dtm->LockDataSet(&ok)));
  EXPECT_EQ(ok, VARIANT_FALSE);
  EXPECT_TRUE(FAILED(dtm->InitNew()));
  com::ComPtr<com::CMemoryStream> stream(new com::CMemoryStream());
  EXPECT_TRUE(FAILED(dtm->Save(stream.get(), true)));
  EXPECT_TRUE(FAILED(dtm->PrepareToRelease(&ok)));
  EXPECT_THROW(dtm->Core().GetUIManager(), CBaseException);
  // Notifications have no result to report a failure with, so after the release they are dropped
  // without a word: the frame's log must not grow by a single call.
  const auto before = frame_->Log().Calls().size();
  dtm->Core().SignalError(u"late");
  dtm->Core().SetIsCommunicating(true);
  EXPECT_EQ(frame_->Log().Calls().size(), before);
  CLSID id;
  EXPECT_EQ(dtm->GetClassID(&id), S_OK);  // needs no base part
}

// A thread of the DTM may still hold a manager it took before the frame let the DTM go: the manager
// stays until the object goes, closed, so its last use is dropped instead of reaching freed memory.
TEST_F(DtmTest, AManagerTakenBeforeTheReleaseStaysUsableUntilTheObjectGoes) {
  auto dtm = ConfiguredDtm();
  com::ComPtr<RecordingControl> control(new RecordingControl("ui", true, frame_->SharedLog()));
  ASSERT_TRUE(control->RegisterWith(*dtm));
  CUIManager& ui = dtm->Core().GetUIManager();
  CPersistenceManager& persistence = dtm->Core().GetPersistenceManager();
  // Updates reach the control apart from the caller, so the queue has to be empty before the count
  // is taken. Otherwise one that was still on its way would look like a delivery after the
  // release.
  ui.WaitIdle();
  const std::size_t updates = control->Log().Count("UpdateUI");
  ReleaseInstance(*dtm);
  ASSERT_TRUE(dtm->Core().IsTerminated());

  ui.NotifyAll(100, u"late");
  // Waiting must return even though the manager is closed, and it makes the next check meaningful:
  // nothing can still be on its way when the count is compared.
  ui.WaitIdle();
  EXPECT_EQ(control->Log().Count("UpdateUI"), updates);
  EXPECT_EQ(ui.ControlCount(), 0u);
  EXPECT_FALSE(persistence.IsLockHeld());
}

// The core is asked before anything is closed. Its refusal therefore leaves the controls open, the
// state at Configured and no release waiting for the apartment.
TEST_F(DtmTest, APrepareToReleaseTheCoreRefusesChangesNothing) {
  auto dtm = ConfiguredDtm();
  com::ComPtr<RecordingControl> control(new RecordingControl("ui", true, frame_->SharedLog()));
  control->RegisterWith(*dtm);
  TestCore::Script().prepareToRelease = false;
  EXPECT_EQ(Call(&TestDtm::PrepareToRelease, *dtm), VARIANT_FALSE);
  EXPECT_EQ(dtm->Core().GetState(), DtmState::Configured);
  EXPECT_EQ(control->Log().Count("PrepareToRelease"), 0u);
  EXPECT_EQ(PumpApartment(), 0u);
  // The script is shared and outlives this test's body; with the refusal lifted, a later
  // PrepareToRelease of this object can succeed.
  TestCore::Script().prepareToRelease = true;
}

}  // namespace
}  // namespace krn::test
