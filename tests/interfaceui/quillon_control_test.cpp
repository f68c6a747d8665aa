// The Quillon control against QuillonDTM itself, through its simulated widgets.
#include <gtest/gtest.h>

#include <algorithm>
#include <variant>

#include "com/registry.h"
#include "com/text.h"
#include "dtmbase/logger.h"
#include "fdt/channel_services.h"
#include "fdt/dpv1/messages.h"
#include "interfaceui/quillon/atl_quillon.h"
#include "interfaceui/quillon/bluetooth_name_view.h"
#include "interfaceui/stand_in_dtm.h"
#include "quillondtm/quillon_description.h"
#include "quillondtm/quillon_fixture.h"

namespace {

using Log = std::vector<std::u16string>;
using quillon_test::QuillonObject;

// Each test gets a fresh control from SetUp, but it is Open that makes the QuillonDTM and connects
// the two. TearDown calls PrepareToRelease also after a test that never called Open, so the
// control has to take that call without a DTM.
class QuillonControlTest : public quillon_test::QuillonTest {
 protected:
  void SetUp() override {
    QuillonTest::SetUp();
    control = com::ComPtr<quillongui::CATLQuillon>(new quillongui::CATLQuillon());
  }
  void TearDown() override {
    VARIANT_BOOL ok = VARIANT_FALSE;
    // The control is released and dropped while the base fixture still stands, because it may have
    // been initialised with a DTM which that fixture made.
    control->PrepareToRelease(&ok);
    control.reset();
    QuillonTest::TearDown();
  }
  com::ComPtr<QuillonObject> Open(const std::u16string& invokeId = u"inv7") {
    auto quillon = NewQuillon(false);
    VARIANT_BOOL ok = VARIANT_FALSE;
    // Init reports a refusal through ok and still returns S_OK, so the result code alone would not
    // show that the control took the DTM.
    EXPECT_EQ(control->Init(invokeId, quillon.get(), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    return quillon;
  }
  quillongui::CJQXConfigMasterInterface& View() {
    auto* view = dynamic_cast<quillongui::CJQXConfigMasterInterface*>(control->Controller().GetView(1));
    EXPECT_NE(view, nullptr);
    return *view;
  }
  ui::Edit& NameBox() { return *View().Item<ui::Edit>(quillongui::kNameEdit); }
  void Configure() { View().Item(quillongui::kConfigureButton)->Click(); }
  // Reads the name back through QuillonDTM's own GetItem, so a test sees what the DTM stored and
  // not what the edit box shows.
  std::u16string StoredName(QuillonObject& quillon) {
    com::Variant value;
    EXPECT_EQ(quillon.GetItem(u"NOMEBLUETOOTH", &value), S_OK);
    return value.ToText();
  }

  com::ComPtr<quillongui::CATLQuillon> control;
};

TEST_F(QuillonControlTest, ShowsTheNameOfANewDataSetInItsView) {
  Open();
  CUIController& c = control->Controller();
  std::vector<std::u16string> labels;
  for (auto* node : c.GetNavigationArea().Tree().Nodes()) labels.push_back(node->Text());
  EXPECT_EQ(labels, (Log{u"Quillon OffLine", u"Configuration"}));
  // The view already exists and can be reached by its number before it is shown; the click on its
  // tree node makes it visible.
  EXPECT_FALSE(View().Shown());
  ASSERT_TRUE(c.GetNavigationArea().Tree().ClickNode(u"Configuration"));
  EXPECT_TRUE(View().Shown());
  EXPECT_EQ(NameBox().Text(), u"NomeBluetooth");
  EXPECT_EQ(View().ItemText(-1), u"Nome Bluetooth");
  EXPECT_EQ(View().Item(quillongui::kConfigureButton)->Text(), u"Configure");
}

TEST_F(QuillonControlTest, ConfigureStoresTheTypedNameInQuillonDtm) {
  auto quillon = Open();
  control->Controller().ActivateView(1);
  const std::u16string longName(300, u'N');
  // The empty name stands between two others, so each round has to replace the value of the round
  // before. The 300 characters come last and must arrive uncut; they are also the value that the
  // rejected commands below have to leave in place.
  for (const std::u16string& name : {std::u16string(u"BT-Halle 3"), std::u16string(), longName}) {
    ASSERT_TRUE(NameBox().Type(name));
    Configure();
    EXPECT_EQ(StoredName(*quillon), name);
    EXPECT_EQ(View().LastEnteredName(), name);
  }
  // Another control's command sends nothing.
  NameBox().Type(u"Unsent");
  // The Configure command is the pair of code 0 and the button's id. The first call has the right
  // code with the wrong id, the second the right id with the wrong code, and neither may store
  // "Unsent".
  View().SendCommand(0, quillongui::kNameEdit);
  View().SendCommand(1, quillongui::kConfigureButton);
  EXPECT_EQ(StoredName(*quillon), longName);
}

// A cleared name is stored as typed; the connects and scans it makes fail then say why, in the log
// and to the frame, until a name is entered again.
TEST_F(QuillonControlTest, AConnectWithTheNameClearedNamesTheEmptyName) {
  // A slave answers at address 5 from the start, so the refused connect below can only come from
  // the empty name, and the later connect has a device to reach.
  bus.Plug(5, quillon_test::Slave(0x0C63, {{3, 9, {0x01}}}));
  auto quillon = Open();
  control->Controller().ActivateView(1);
  ASSERT_TRUE(NameBox().Type(u""));
  Configure();
  ASSERT_EQ(StoredName(*quillon), u"");
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(quillon->SetCommunication(parent.get(), &ok), S_OK);
  // The logger is one shared instance. Entries left from earlier steps are removed so that the
  // search below finds what this connect logged.
  CLogger::Instance().ClearEntries();
  auto requester = RequesterOn(*quillon);

  // The request itself is accepted; the failure arrives as the message stored under the invoke id
  // c1, which is why that message is opened and not just the return value checked.
  ASSERT_TRUE(requester->SendConnect(u"c1", 5));
  const auto refused = requester->Message(u"c1");
  ASSERT_TRUE(refused.has_value());
  const auto* error = std::get_if<fdt::dpv1::CommunicationError>(&*refused);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->communicationError, fdt::dpv1::kNoConnection);
  // The connect and the scan share this ending and differ in what they put before it, so both
  // expected texts are built from it.
  const std::u16string why =
      u" failed: the interface name (Nome Bluetooth) is empty. Enter the interface's Bluetooth name under "
      u"Configuration and press Configure.";
  const std::u16string connectWhy = u"The connect to bus address 5" + why;
  EXPECT_EQ(frame->Errors(), (Log{connectWhy}));
  // Matches the whole text at error level, so the same words logged at another level would not
  // count.
  const auto logged = [](const std::u16string& text) {
    const std::vector<LogEntry> entries = CLogger::Instance().Entries();
    return std::any_of(entries.begin(), entries.end(), [&](const LogEntry& entry) {
      return entry.level == LOG_LEVEL_ERROR && entry.text == text;
    });
  };
  EXPECT_TRUE(logged(connectWhy));

  // A scan says it once, for the live list it could not get.
  ASSERT_TRUE(ChannelOf(*quillon).As<fdt::IFdtChannelScan>()->ScanRequest(
                  requester.get(), u"s1", quillon_test::kAllAddresses, &ok) == S_OK);
  // The scan request is still answered although the live list failed, so the requester is not left
  // waiting.
  ASSERT_TRUE(requester->Answer(u"s1").has_value());
  // The frame's list is never cleared here: the connect's message stays first, and exactly one
  // entry is added for the whole scan, not one for each address.
  EXPECT_EQ(frame->Errors(), (Log{connectWhy, u"The live list of the bus" + why}));
  EXPECT_TRUE(logged(u"The live list of the bus" + why));

  // With a name again the connect goes through and nothing more is said.
  ASSERT_TRUE(NameBox().Type(u"BT-Halle 3"));
  Configure();
  const std::u16string reference = requester->Connect(5);
  EXPECT_FALSE(reference.empty());
  // The two errors from before are still the whole list, so the successful connect added none.
  EXPECT_EQ(frame->Errors().size(), 2u);
  // The connection is closed before the communication is released, as the reference belongs to
  // that communication.
  requester->Disconnect(reference);
  ReleaseCommunication(*quillon);
}

TEST_F(QuillonControlTest, ApplyAndCloseKeepTheViewAsTyped) {
  auto quillon = Open();
  control->Controller().ActivateView(1);
  NameBox().Type(u"Typed");
  // QuillonDTM refuses "ApplyChanges" and answers "CompleteDataSet" with nothing.
  EXPECT_TRUE(control->Controller().FireAction(2, 2));
  EXPECT_EQ(control->GetEditModel().GetDataSetText(), u"");
  EXPECT_EQ(NameBox().Text(), u"Typed");
  // The typed text lives in the view alone until Configure is pressed, so applying leaves the DTM
  // with the name of a new data set.
  EXPECT_EQ(StoredName(*quillon), u"NomeBluetooth");
  control->Controller().GetActionArea().Button(0)->Click();
  EXPECT_EQ(NameBox().Text(), u"Typed");
}

TEST_F(QuillonControlTest, NotificationsWaitForTheWindowsMessages) {
  Open();
  int delivered = 0;
  // UpdateUI returns before the notification is handled: it waits in the window's queue, and Pump
  // delivers it and returns how many it delivered.
  ASSERT_EQ(control->UpdateUI(1, u"<DTMInfo dataSetState='modified'/>"), S_OK);
  EXPECT_FALSE(control->Window().Env().queue.Empty());
  delivered = control->Window().Env().queue.Pump();
  EXPECT_EQ(delivered, 1);
}

TEST(QuillonControl, WithoutServicesTheViewStaysEmptyAndSendsNothing) {
  com::ComPtr<interfaceui_test::BareDtm> bare(new interfaceui_test::BareDtm());
  com::ComPtr<quillongui::CATLQuillon> control(new quillongui::CATLQuillon());
  VARIANT_BOOL ok = VARIANT_FALSE;
  // The bare DTM has no item services, yet Init succeeds and the view is made; its name box just
  // stays empty.
  ASSERT_EQ(control->Init(u"i", bare.get(), &ok), S_OK);
  auto* view = dynamic_cast<quillongui::CJQXConfigMasterInterface*>(control->Controller().GetView(1));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->ItemText(quillongui::kNameEdit), u"");
  view->SetItemText(quillongui::kNameEdit, u"Local");
  view->SendCommand(0, quillongui::kConfigureButton);
  // The view remembers the entered name even though there is no DTM service to send it to.
  EXPECT_EQ(view->LastEnteredName(), u"Local");
  EXPECT_TRUE(control->Controller().FireAction(1, 2));
}

TEST(QuillonControl, InitRefusesAMissingDtmOrFunctionCall) {
  com::ComPtr<interfaceui_test::StandInDtm> dtm(new interfaceui_test::StandInDtm());
  com::ComPtr<quillongui::CATLQuillon> control(new quillongui::CATLQuillon());
  // Starts as true, so the false expected below must have been written by Init. The later call
  // with a null DTM is checked the same way.
  VARIANT_BOOL ok = VARIANT_TRUE;
  EXPECT_EQ(control->Init(u"i", u"<FDT/>", dtm.get(), &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_FALSE);
  EXPECT_EQ(control->Init(u"i", nullptr, &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_FALSE);
  // An empty log shows that the refusal comes before the control registers itself or reads an
  // item.
  EXPECT_TRUE(dtm->log.empty());
  EXPECT_FALSE(control->UserInterfaceCreated());
}

TEST(QuillonControl, ReleaseUnregistersAndDropsTheDtm) {
  com::ComPtr<interfaceui_test::StandInDtm> dtm(new interfaceui_test::StandInDtm());
  com::ComPtr<quillongui::CATLQuillon> control(new quillongui::CATLQuillon());
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(control->Init(u"", dtm.get(), &ok), S_OK);
  // The blank at the end of the first entry is followed by the empty invoke id. Registration comes
  // before the name is read.
  EXPECT_EQ(dtm->log, (Log{u"Register QuillonDTMGUI.ATLQuillon ", u"GetItem NOMEBLUETOOTH"}));
  dtm->log.clear();
  // With no invoke id, Close discards the changes and asks for no close.
  control->Controller().FireAction(0, 2);
  EXPECT_EQ(dtm->log, (Log{u"SetItem CancelChanges"}));
  dtm->log.clear();
  ASSERT_EQ(control->PrepareToRelease(&ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  EXPECT_EQ(dtm->log, (Log{u"Unregister"}));
  dtm->log.clear();
  // The same action that sent CancelChanges above must not reach the DTM once the control has been
  // released.
  control->Controller().FireAction(0, 2);
  EXPECT_TRUE(dtm->log.empty());
}

TEST_F(QuillonControlTest, TheModuleIsCreatedByTheProgIdQuillonDtmNames) {
  const std::string module = std::string(KRN_TEST_MODULE_DIR) + "/QuillonDTMGUI.so";
  ASSERT_EQ(com::RegisterModule(module), S_OK) << com::LastModuleError();
  // Starts as a failure, so S_OK can only come from CreateInstance. The prog id is taken from
  // QuillonDTM's own constant, which ties the name the DTM gives to the one the module registers.
  HRESULT hr = E_FAIL;
  auto created = com::CreateInstance<fdt::IDtmActiveXControl>(std::u16string(quillon::kControlProgId), &hr);
  ASSERT_EQ(hr, S_OK);
  auto quillon = NewQuillon(false);
  VARIANT_BOOL ok = VARIANT_FALSE;
  EXPECT_EQ(created->Init(u"inv9", quillon.get(), &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  EXPECT_EQ(created->PrepareToRelease(&ok), S_OK);
  EXPECT_EQ(com::UnregisterModule(module), S_OK);
}

}  // namespace
