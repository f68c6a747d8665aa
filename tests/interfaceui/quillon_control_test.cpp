// The Quillon control against QuillonDTM itself, through its simulated widgets.
#include <gtest/gtest.h>

#include "com/registry.h"
#include "com/text.h"
#include "interfaceui/quillon/atl_quillon.h"
#include "interfaceui/quillon/bluetooth_name_view.h"
#include "interfaceui/stand_in_dtm.h"
#include "quillondtm/quillon_description.h"
#include "quillondtm/quillon_fixture.h"

namespace {

using Log = std::vector<std::u16string>;
using quillon_test::QuillonObject;

class QuillonControlTest : public quillon_test::QuillonTest {
 protected:
  void SetUp() override {
    QuillonTest::SetUp();
    control = com::ComPtr<quillongui::CATLQuillon>(new quillongui::CATLQuillon());
  }
  void TearDown() override {
    VARIANT_BOOL ok = VARIANT_FALSE;
    control->PrepareToRelease(&ok);
    control.reset();
    QuillonTest::TearDown();
  }
  com::ComPtr<QuillonObject> Open(const std::u16string& invokeId = u"inv7") {
    auto quillon = NewQuillon(false);
    VARIANT_BOOL ok = VARIANT_FALSE;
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
  for (const std::u16string& name : {std::u16string(u"BT-Halle 3"), std::u16string(), longName}) {
    ASSERT_TRUE(NameBox().Type(name));
    Configure();
    EXPECT_EQ(StoredName(*quillon), name);
    EXPECT_EQ(View().LastEnteredName(), name);
  }
  // Another control's command sends nothing.
  NameBox().Type(u"Unsent");
  View().SendCommand(0, quillongui::kNameEdit);
  View().SendCommand(1, quillongui::kConfigureButton);
  EXPECT_EQ(StoredName(*quillon), longName);
}

TEST_F(QuillonControlTest, ApplyAndCloseKeepTheViewAsTyped) {
  auto quillon = Open();
  control->Controller().ActivateView(1);
  NameBox().Type(u"Typed");
  // QuillonDTM refuses "ApplyChanges" and answers "CompleteDataSet" with nothing.
  EXPECT_TRUE(control->Controller().FireAction(2, 2));
  EXPECT_EQ(control->GetEditModel().GetDataSetText(), u"");
  EXPECT_EQ(NameBox().Text(), u"Typed");
  EXPECT_EQ(StoredName(*quillon), u"NomeBluetooth");
  control->Controller().GetActionArea().Button(0)->Click();
  EXPECT_EQ(NameBox().Text(), u"Typed");
}

TEST_F(QuillonControlTest, NotificationsWaitForTheWindowsMessages) {
  Open();
  int delivered = 0;
  ASSERT_EQ(control->UpdateUI(1, u"<DTMInfo dataSetState='modified'/>"), S_OK);
  EXPECT_FALSE(control->Window().Env().queue.Empty());
  delivered = control->Window().Env().queue.Pump();
  EXPECT_EQ(delivered, 1);
}

TEST(QuillonControl, WithoutServicesTheViewStaysEmptyAndSendsNothing) {
  com::ComPtr<interfaceui_test::BareDtm> bare(new interfaceui_test::BareDtm());
  com::ComPtr<quillongui::CATLQuillon> control(new quillongui::CATLQuillon());
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(control->Init(u"i", bare.get(), &ok), S_OK);
  auto* view = dynamic_cast<quillongui::CJQXConfigMasterInterface*>(control->Controller().GetView(1));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->ItemText(quillongui::kNameEdit), u"");
  view->SetItemText(quillongui::kNameEdit, u"Local");
  view->SendCommand(0, quillongui::kConfigureButton);
  EXPECT_EQ(view->LastEnteredName(), u"Local");
  EXPECT_TRUE(control->Controller().FireAction(1, 2));
}

TEST(QuillonControl, InitRefusesAMissingDtmOrFunctionCall) {
  com::ComPtr<interfaceui_test::StandInDtm> dtm(new interfaceui_test::StandInDtm());
  com::ComPtr<quillongui::CATLQuillon> control(new quillongui::CATLQuillon());
  VARIANT_BOOL ok = VARIANT_TRUE;
  EXPECT_EQ(control->Init(u"i", u"<FDT/>", dtm.get(), &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_FALSE);
  EXPECT_EQ(control->Init(u"i", nullptr, &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_FALSE);
  EXPECT_TRUE(dtm->log.empty());
  EXPECT_FALSE(control->UserInterfaceCreated());
}

TEST(QuillonControl, ReleaseUnregistersAndDropsTheDtm) {
  com::ComPtr<interfaceui_test::StandInDtm> dtm(new interfaceui_test::StandInDtm());
  com::ComPtr<quillongui::CATLQuillon> control(new quillongui::CATLQuillon());
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(control->Init(u"", dtm.get(), &ok), S_OK);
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
  control->Controller().FireAction(0, 2);
  EXPECT_TRUE(dtm->log.empty());
}

TEST_F(QuillonControlTest, TheModuleIsCreatedByTheProgIdQuillonDtmNames) {
  const std::string module = std::string(KRN_TEST_MODULE_DIR) + "/QuillonDTMGUI.so";
  ASSERT_EQ(com::RegisterModule(module), S_OK) << com::LastModuleError();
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
