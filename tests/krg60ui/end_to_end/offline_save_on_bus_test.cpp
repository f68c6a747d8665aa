// The offline save of the control on KRG60PDTM over the simulated bus, after the user has moved
// between the device's blocks: what the data set held goes back byte for byte, and only a field the
// user changed is encoded from its text.
#include "control_on_krg60.h"
#include "krg60ui/control/request_document.h"

namespace {

// Values the page shows rounded, a decimal point and a unit code whose text another code shares.
constexpr char16_t kSensorScale[] = u"414587FDC348000003E902";   // 12.3456..., -200, degC, point 2
constexpr char16_t kCurrentScale[] = u"41A000004080000004BC02";  // 20, 4, 1212 "mA", point 2

// The 36 offline values in data-set (and request) order.
std::vector<std::u16string> OffLineValues() {
  std::vector<std::u16string> values;
  for (int k = 1; k <= 8; ++k) values.insert(values.end(), {u"66", u"02", u"00", kSensorScale});
  values.insert(values.end(), {u"01", kCurrentScale, u"02", kCurrentScale});
  return values;
}

using krg60ui_e2e::kOffLineIndexes;

class OfflineSaveOnBus : public krg60ui_e2e::ControlOnKrg60 {
 protected:
  // The control starts without a device and shows the offline page of the data set held then.
  // `upper` is the EU 100% of input 1 it shows.
  void ShowOfflinePageFirst(const std::u16string& upper) {
    Advance(2000);
    ASSERT_TRUE(PumpUntil([&] { return control->connectionState == u"Disconnected"; }));
    ASSERT_TRUE(control->Tree().ClickNode(u"Transducer"));
    ASSERT_TRUE(PumpUntil([&] { return control->Txt(64).Text() == upper; }));
  }
  // Analog input `block` as the device answers it, opened and shown (damping 1 s).
  void OpenAnalogInput(int block) {
    const auto slot = static_cast<std::uint8_t>(block);
    for (const auto& [index, value] : std::initializer_list<std::pair<std::uint8_t, std::u16string>>{
             {21, u"08"}, {22, u"080808"}, {30, com::BytesToHex({slot, 0x08})}, {32, u"3F800000"}})
      ASSERT_TRUE(bus_.Write(kAddress, slot, index, value).Ok());
    control->Txt(29).SetText({});
    ASSERT_TRUE(control->Tree().ClickNode(u"Analog Input " + com::FormatDecimal(block)));
    ASSERT_TRUE(PumpUntil([&] {
      return control->pageName == u"Analog Input " + com::FormatDecimal(block) &&
             control->Txt(29).Text() == u"1.000";
    }));
  }
  // The communication goes; a click on the block's node again finds the DTM offline and shows the
  // offline page with that block's page still the one named.
  void GoOfflineFrom(int block) {
    ReleaseCommunication();
    ASSERT_TRUE(control->Tree().ClickNode(u"Analog Input " + com::FormatDecimal(block)));
    ASSERT_TRUE(PumpUntil([&] {
      return control->connectionState == u"Disconnected" && control->Frame(u"frmOffLineTrd").Visible();
    }));
    ASSERT_TRUE(control->SaveButton().Enabled());
  }
  void ClearModified() {
    for (std::size_t row = 0; row <= 36; ++row) Core().DataSetVariable(row).ClearDirty();
  }
  // Saves the page (of `saver`, the fixture's control by default) and expects `values` in the
  // request and the data set, with only the `changed` rows marked modified.
  void ExpectSaved(const std::vector<std::u16string>& values, std::initializer_list<std::size_t> changed = {},
                   krg60ui::UserCntrl* saver = nullptr) {
    if (!saver) saver = control.get();
    saver->SaveButton().Click();
    krg60ui::Attributes expected;
    std::copy(values.begin(), values.end(), expected.begin());
    EXPECT_EQ(saver->lastRequest, krg60ui::DocXML(expected));
    for (std::size_t row = 1; row <= 36; ++row) {
      EXPECT_EQ(Value(row), values[row - 1]) << row;
      const bool modified = std::find(changed.begin(), changed.end(), row) != changed.end();
      EXPECT_EQ(Core().DataSetVariable(row).IsDirty(), modified) << row;
    }
  }
};

// Read offline, then a block visited online: the save sends the data set as it was read.
TEST_F(OfflineSaveOnBus, AnUnchangedSaveAfterABlockVisitSendsTheDataSetBack) {
  ASSERT_EQ(Write(u"92", OffLineValues()), S_OK);
  ShowOfflinePageFirst(u"12.35");
  Connect();
  OpenAnalogInput(3);
  GoOfflineFrom(3);
  ClearModified();
  ExpectSaved(OffLineValues());
}

// The upload answers while one block shows and the user opens another before going offline: the
// uploaded values go back unchanged, and a field the user changes is the only one encoded anew,
// keeping the decimal point of its record.
TEST_F(OfflineSaveOnBus, AnUploadShownOnOneBlockIsSavedUnchangedAfterAnother) {
  const std::vector<std::u16string> device = OffLineValues();
  for (std::size_t k = 0; k < 36; ++k)
    ASSERT_TRUE(bus_.Write(kAddress, 13, static_cast<std::uint8_t>(kOffLineIndexes[k]), device[k]).Ok());
  ShowOfflinePageFirst(u"850.00");  // the new device's data set
  Connect();
  OpenAnalogInput(3);
  ASSERT_TRUE(RequestUpload(u"up"));
  WaitFinished("OnUploadFinished");
  ASSERT_TRUE(PumpUntil([&] { return control->Txt(64).Text() == u"12.35"; }));
  OpenAnalogInput(5);
  GoOfflineFrom(5);
  ClearModified();
  ExpectSaved(device);

  std::vector<std::u16string> edited = device;
  ASSERT_TRUE(control->Tabs(u"SSTabOffLineTrd").SelectTab(5));
  ASSERT_TRUE(control->Txt(73).Type(u"1200"));  // input 6, EU 100%
  ASSERT_TRUE(control->Tabs(u"SSTabOffLineTrd").SelectTab(9));
  ASSERT_TRUE(control->Combo(u"cmbOffLineUnitOutputTRD(1)").SelectText(u"V"));  // input 10
  edited[23] = u"44960000C348000003E902";
  edited[35] = u"41A000004080000004D802";
  ExpectSaved(edited, {24, 36});
}

// An upload whose last read fails leaves the data set as it was, and the page shows that data set:
// an unchanged save stores it as it is and marks nothing.
TEST_F(OfflineSaveOnBus, AFailedUploadLeavesThePageOnTheDataSet) {
  ASSERT_EQ(Write(u"92", OffLineValues()), S_OK);
  ShowOfflinePageFirst(u"12.35");
  Connect();
  OpenAnalogInput(3);
  bus_.FailParameter(kAddress, 13, static_cast<std::uint8_t>(kOffLineIndexes[35]));
  ASSERT_TRUE(RequestUpload(u"up"));
  WaitFinished("OnUploadFinished");
  EXPECT_EQ(Finished("OnUploadFinished").back(), (std::vector<std::u16string>{u"up", u"0"}));
  bus_.ClearInjection(kAddress);
  OpenAnalogInput(5);  // its answer comes after the upload's reply
  GoOfflineFrom(5);
  ClearModified();
  ExpectSaved(OffLineValues());
}

// Two controls on one DTM: what one saves offline is what the other's page shows, and the other's
// unchanged save stores it as it is rather than put its older values back.
TEST_F(OfflineSaveOnBus, AnUnchangedSaveStoresWhatAnotherControlSaved) {
  ASSERT_EQ(Write(u"92", OffLineValues()), S_OK);
  OpenOther();
  ShowOfflinePageFirst(u"12.35");
  ASSERT_TRUE(BothUntil([&] { return other->connectionState == u"Disconnected"; }));
  ASSERT_TRUE(other->Tree().ClickNode(u"Transducer"));
  ASSERT_TRUE(BothUntil([&] { return other->Txt(73).Text() == u"12.35"; }));

  ASSERT_TRUE(control->Tabs(u"SSTabOffLineTrd").SelectTab(5));
  ASSERT_TRUE(control->Txt(73).Type(u"1200"));  // input 6, EU 100%
  control->SaveButton().Click();
  ASSERT_TRUE(BothUntil([&] { return other->Txt(73).Text() == u"1200.00"; }));
  std::vector<std::u16string> saved = OffLineValues();
  saved[23] = u"44960000C348000003E902";
  ClearModified();
  ExpectSaved(saved, {}, other.get());
}

// Two controls on one DTM: an edit one control has not saved outlives the data set that the other's
// first offline click (read 91) and its save (write 92) send to both, and the save stores the edit
// with what the other saved.
TEST_F(OfflineSaveOnBus, AnUnsavedEditOutlivesAnotherControlsReadAndSave) {
  ASSERT_EQ(Write(u"92", OffLineValues()), S_OK);
  OpenOther();
  // Every reply the DTM queued so far has run in both controls.
  const auto delivered = [&] {
    Replies();
    Env().Pump();
    other->Window().Env().Pump();
  };
  ShowOfflinePageFirst(u"12.35");
  ASSERT_TRUE(control->Tabs(u"SSTabOffLineTrd").SelectTab(5));
  ASSERT_TRUE(control->Txt(73).Type(u"1200"));  // input 6, EU 100%

  ASSERT_TRUE(BothUntil([&] { return other->connectionState == u"Disconnected"; }));
  ASSERT_TRUE(other->Tree().ClickNode(u"Transducer"));
  delivered();
  ASSERT_EQ(other->Txt(73).Text(), u"12.35");
  EXPECT_EQ(control->Txt(73).Text(), u"1200");
  EXPECT_EQ(control->Txt(73).BackColor(), krg60ui::kPendingEditColour);

  ASSERT_TRUE(other->Tabs(u"SSTabOffLineTrd").SelectTab(9));
  ASSERT_TRUE(other->Combo(u"cmbOffLineUnitOutputTRD(1)").SelectText(u"V"));  // input 10
  other->SaveButton().Click();
  delivered();
  EXPECT_EQ(control->Combo(u"cmbOffLineUnitOutputTRD(1)").Text(), u"V");
  EXPECT_EQ(control->Txt(73).Text(), u"1200");

  std::vector<std::u16string> saved = OffLineValues();
  saved[23] = u"44960000C348000003E902";
  saved[35] = u"41A000004080000004D802";
  ClearModified();
  ExpectSaved(saved, {24});
}

}  // namespace
