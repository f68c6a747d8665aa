// Which FDT entry each DTM state accepts, through CDTMCore: a refused entry fails before any hook
// runs and logs the refusal naming the entry and the state.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "com/stream.h"
#include "com/text.h"
#include "dtm_fixture.h"

namespace krn::test {
namespace {

using S = DtmState;

// Each row pairs an entry of the DTM with the states that accept it, and one parameterised test
// tries each row in all twelve states. The state is forced, the entry called, and the log searched
// for the refusal text, so the rows can ignore return values. Further tests check the state names,
// the steps to online and back without force, and which state changes reach a registered observer.
struct EntryRow {
  const char* name;
  std::function<void(TestDtm&)> call;
  std::set<DtmState> accepted;
};

const std::set<DtmState> kAllStates = {S::Up,          S::NewCreated, S::NewEnabled,       S::ExistingCreated,
                                       S::Running,     S::Configured, S::GoingOffline,     S::Online,
                                       S::GoingOnline, S::Destroyed,  S::CommunicationSet, S::Zombie};
// All states except Destroyed and Zombie.
const std::set<DtmState> kAlive = {S::Up,          S::NewCreated,      S::NewEnabled,   S::ExistingCreated,
                                   S::Running,     S::Configured,      S::GoingOffline, S::Online,
                                   S::GoingOnline, S::CommunicationSet};
const std::set<DtmState> kCommunicating = {S::CommunicationSet, S::GoingOnline, S::Online, S::GoingOffline};
// The states of kAlive without Up, NewCreated and NewEnabled.
const std::set<DtmState> kWithDataSet = {S::ExistingCreated, S::Running, S::Configured,  S::CommunicationSet,
                                         S::GoingOnline,     S::Online,  S::GoingOffline};

// The rows copy the sets above while they are initialised, so the sets must stay defined before
// the table. An entry may fail for other reasons, such as an empty stream or a null argument; only
// a logged refusal counts against a state.
const EntryRow kRows[] = {
    {"PersistInitNew", [](TestDtm& d) { d.InitNew(); }, {S::Up, S::Zombie}},
    {"Load",
     [](TestDtm& d) {
       com::ComPtr<com::CMemoryStream> s(new com::CMemoryStream());
       d.Load(s.get());
     },
     {S::Up, S::Zombie}},
    {"Save",
     [](TestDtm& d) {
       com::ComPtr<com::CMemoryStream> s(new com::CMemoryStream());
       d.Save(s.get(), true);
     },
     {S::Configured, S::CommunicationSet, S::GoingOnline, S::Online, S::GoingOffline}},
    {"GetSizeMax",
     [](TestDtm& d) {
       std::uint64_t size = 0;
       d.GetSizeMax(&size);
     },
     kAllStates},
    {"IsDirty", [](TestDtm& d) { d.IsDirty(); }, kAllStates},
    {"Environment",
     [](TestDtm& d) {
       VARIANT_BOOL ok;
       d.Environment(u"tag", nullptr, &ok);
     },
     {S::NewCreated, S::ExistingCreated}},
    {"InitNew",
     [](TestDtm& d) {
       VARIANT_BOOL ok;
       d.InitNew(kTestDeviceType, &ok);
     },
     {S::Up, S::NewCreated, S::NewEnabled}},
    {"Config",
     [](TestDtm& d) {
       VARIANT_BOOL ok;
       d.Config(u"", &ok);
     },
     {S::ExistingCreated, S::Running, S::Configured}},
    {"SetLanguage",
     [](TestDtm& d) {
       VARIANT_BOOL ok;
       d.SetLanguage(1031, &ok);
     },
     kAlive},
    {"GetFunctions",
     [](TestDtm& d) {
       std::u16string text;
       d.GetFunctions(u"", &text);
     },
     kAlive},
    {"InvokeFunctionRequest",
     [](TestDtm& d) {
       VARIANT_BOOL ok;
       d.InvokeFunctionRequest(u"invoke", FunctionCall(2), &ok);
     },
     {S::Running, S::Configured, S::CommunicationSet, S::GoingOnline, S::Online, S::GoingOffline}},
    {"SetCommunication",
     [](TestDtm& d) {
       com::ComPtr<NullChannel> channel(new NullChannel());
       VARIANT_BOOL ok;
       d.SetCommunication(channel.get(), &ok);
     },
     {S::Configured}},
    {"PrepareToReleaseCommunication",
     [](TestDtm& d) {
       VARIANT_BOOL ok;
       d.PrepareToReleaseCommunication(&ok);
     },
     kCommunicating},
    {"ReleaseCommunication",
     [](TestDtm& d) {
       VARIANT_BOOL ok;
       d.ReleaseCommunication(&ok);
     },
     kCommunicating},
    {"PrepareToRelease",
     [](TestDtm& d) {
       // The accepted states below are kAlive plus Destroyed, which leaves Zombie as the only
       // state that refuses a release.
       VARIANT_BOOL ok;
       d.PrepareToRelease(&ok);
     },
     {S::Up, S::NewCreated, S::NewEnabled, S::ExistingCreated, S::Running, S::Configured, S::GoingOffline,
      S::Online, S::GoingOnline, S::Destroyed, S::CommunicationSet}},
    {"PrepareToDelete",
     [](TestDtm& d) {
       VARIANT_BOOL ok;
       d.PrepareToDelete(&ok);
     },
     kAlive},
    {"GetInformation",
     [](TestDtm& d) {
       std::u16string text;
       d.GetInformation(u"", &text);
     },
     kAlive},
    {"GetParameters",
     [](TestDtm& d) {
       std::u16string text;
       d.GetParameters(u"", &text);
     },
     kWithDataSet},
    {"SetParameters",
     [](TestDtm& d) {
       VARIANT_BOOL ok;
       d.SetParameters(u"", u"<FDT><DtmDevice/></FDT>", &ok);
     },
     kWithDataSet},
    {"GetActiveXProgId",
     [](TestDtm& d) {
       std::u16string text;
       d.GetActiveXProgId(FunctionCall(1), &text);
     },
     kAlive},
    {"GetItem",
     [](TestDtm& d) {
       com::Variant value;
       d.GetItem(u"ITEM", &value);
     },
     kAlive},
    {"OnlineParameterCondition",
     [](TestDtm& d) {
       // No entry point is called here, only the condition itself, which throws on refusal. The
       // handler logs the exception's texts so that this row can be judged by the same log search
       // as the others.
       try {
         d.Core().VerifyCondition(DtmEntry::OnlineParameter);
       } catch (const CBaseException& e) {
         CLogger::Instance().Log(LOG_LEVEL_ERROR, {}, e.GetLocation(), e.GetMessage(), e.GetDescription());
       }
     },
     {S::CommunicationSet, S::GoingOnline, S::Online}},
};

// DtmTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class EntryByState : public DtmTest, public ::testing::WithParamInterface<EntryRow> {};

TEST_P(EntryByState, IsAcceptedExactlyInItsStatesAndRefusedBeforeAnyHook) {
  const EntryRow& row = GetParam();
  for (DtmState state : kAllStates) {
    SCOPED_TRACE(Narrow(DtmStateName(static_cast<int>(state))));
    // A new object for each state, since an accepted call may change the state or leave data
    // behind.
    auto dtm = ConfiguredDtm();
    // Forced, because many of the states cannot be reached from Configured in one regular step.
    // Hooks and log are cleared afterwards, so that what is found later comes from the row's call
    // and not from the setup.
    dtm->Core().SetState(state, true, {});
    dtm->Core().ClearHooks();
    CLogger::Instance().ClearEntries();

    row.call(*dtm);

    const bool refused =
        Logged(u"is not allowed in state " + DtmStateName(static_cast<int>(state)), LOG_LEVEL_ERROR);
    // This fails in both directions. For InitNew in Running, the set does not contain the state,
    // so a refusal is expected; in Up the same refusal would be an error.
    EXPECT_EQ(refused, !row.accepted.contains(state));
    // An accepted entry is free to run hooks and change the state, so these two checks hold for
    // refusals only.
    if (refused) {
      EXPECT_TRUE(dtm->Core().Hooks().empty());
      EXPECT_EQ(dtm->Core().GetState(), state);
    }
    // Work posted by the call runs now, before the next state's object is set up.
    PumpApartment();
  }
}

// GoogleTest builds the test names from these strings: they must be unique and hold only letters,
// digits and underscores, which is why the two InitNew entries have different names.
INSTANTIATE_TEST_SUITE_P(Entries, EntryByState, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StateNames, AreTheLibrarysTextsAndUnknownNumbersHaveOne) {
  const char16_t* names[] = {u"Up",          u"NewCreated", u"NewEnabled",       u"ExistingCreated",
                             u"Running",     u"Configured", u"GoingOffline",     u"Online",
                             u"GoingOnline", u"Destroyed",  u"CommunicationSet", u"Zombie"};
  // The position in the list is the number of the state, so reordering the enumeration breaks this
  // check: 0 is Up and 11 is Zombie.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(DtmStateName(i), names[i]);
  EXPECT_EQ(DtmStateName(12), u"?Unknown State?");
  EXPECT_EQ(DtmStateName(-1), u"?Unknown State?");
}

TEST_F(DtmTest, TheOnlineRoadIsTakenStepByStepWithoutForce) {
  auto dtm = ConfiguredDtm();
  IDTMStatus& status = dtm->Core();
  EXPECT_FALSE(status.SetState(S::Online));  // Configured is not on the online road
  // Forced, so that the online steps can be tried without setting a channel.
  dtm->Core().SetState(S::CommunicationSet, true, {});
  // Refused because GoingOnline lies between; the state stays CommunicationSet, from which the
  // next step succeeds.
  EXPECT_FALSE(status.SetState(S::Online));
  EXPECT_TRUE(status.SetState(S::GoingOnline));
  EXPECT_TRUE(status.SetState(S::Online));
  EXPECT_TRUE(status.SetState(S::GoingOffline));
  EXPECT_TRUE(status.SetState(S::CommunicationSet));
  EXPECT_EQ(dtm->Core().GetState(), S::CommunicationSet);
}

// Keeps the left and entered states in order of arrival; the text passed with a change is ignored.
class RecordingObserver : public IStateObserver {
 public:
  void OnStateChanged(DtmState left, DtmState entered, const std::u16string&) override {
    changes.emplace_back(left, entered);
  }
  std::vector<std::pair<DtmState, DtmState>> changes;
};

TEST_F(DtmTest, ObserversHearEveryEntryIntoTheirState) {
  auto dtm = ConfiguredDtm();
  RecordingObserver observer;
  // One observer may be registered for several states, one call for each.
  dtm->Core().GetStateTracker().Register(observer, S::CommunicationSet);
  dtm->Core().GetStateTracker().Register(observer, S::Configured);
  com::ComPtr<NullChannel> channel(new NullChannel());
  VARIANT_BOOL ok;
  dtm->SetCommunication(channel.get(), &ok);
  dtm->Core().SetState(S::GoingOnline);
  // Online has no registration, so neither this forced entry nor GoingOnline before it appears in
  // the list.
  dtm->Core().SetState(S::Online, true, u"forced");
  dtm->Core().SetState(S::CommunicationSet, true, {});
  dtm->PrepareToReleaseCommunication(&ok);
  dtm->ReleaseCommunication(&ok);
  // Three entries match: CommunicationSet from Configured when the channel is set, again from
  // Online by force, and Configured once the communication is released.
  EXPECT_EQ(observer.changes,
            (std::vector<std::pair<DtmState, DtmState>>{{S::Configured, S::CommunicationSet},
                                                        {S::Online, S::CommunicationSet},
                                                        {S::CommunicationSet, S::Configured}}));
  // The observer is a local object while the DTM lives until TearDown, so it must be taken out
  // before it goes out of scope.
  dtm->Core().GetStateTracker().Unregister(observer);
}

}  // namespace
}  // namespace krn::test
