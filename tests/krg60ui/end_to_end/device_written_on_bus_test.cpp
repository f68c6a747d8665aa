// The control on KRG60PDTM over the simulated bus when the DTM writes the device without it: after a
// download or another control's Write, the page shown is read again and a Write never carries what
// the device held before; and a data-set reply older than the user's own offline save never shows.
#include <string>
#include <vector>

#include "control_on_krg60.h"

namespace {

using krg60ui_e2e::DataSetValues;
using krg60ui_e2e::kMilliampScale;

using krg60::test::Access;

class DeviceWrittenOnBus : public krg60ui_e2e::ControlOnKrg60 {
 protected:
  // The device's accesses hang from now on; true once the page `c` shows is being read again.
  bool ReadingAgainWhileHung(krg60ui::UserCntrl& c) {
    bus_.HangAccesses(kAddress);
    return BothUntil([&] { return !c.pendingReads.empty(); }) &&
           bus_.WaitForHungAccesses(1, std::chrono::seconds(5));
  }
};

// The transducer tab shows the device's record; the frame downloads another one. A Write typed
// before the page is read again is refused by name; once it is read, the typed value still shows and
// the Write carries the downloaded fields and the typed one, never the record from before the download.
TEST_F(DeviceWrittenOnBus, AWriteAfterADownloadNeverCarriesTheFieldsFromBeforeIt) {
  struct Case {
    const char* name;
    int tab, upperBox, index;
    std::vector<Access> device;       // what the device holds before the download
    std::vector<std::u16string> set;  // the data set the frame downloads
    std::u16string downloaded, written;
  };
  std::vector<std::u16string> trd1 = DataSetValues(), trd9 = DataSetValues();
  trd1[3] = u"44960000C2C8000003EA03";                     // 1200, -100, degF, point 3
  trd9[32] = u"02", trd9[33] = u"412000000000000004D801";  // Voltage; 10, 0, V, point 1
  const Case cases[] = {
      {"Trd 1", 0, 1, 28, {{13, 28, u"44548000C348000003E902"}}, trd1, u"1200.00", u"43FA0000C2C8000003EA03"},
      {"Trd 9",
       8,
       31,
       66,
       {{13, 64, u"01"}, {13, 66, kMilliampScale}},
       trd9,
       u"10.00",
       u"43FA00000000000004D801"},
  };
  StartOnline(*control);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Write(u"92", c.set), S_OK);
    Hold(c.device);
    bus_.ClearAccessLogs();
    ASSERT_TRUE(control->Tree().ClickNode(u"Transducer"));
    if (c.tab != 0) {
      ASSERT_TRUE(control->Tabs(u"SSTabTRD").SelectTab(c.tab));
    }
    ASSERT_TRUE(Answered(*control));
    ASSERT_NE(control->Txt(c.upperBox).Text(), c.downloaded);

    const std::size_t downloads = Finished("OnDownloadFinished").size();
    ASSERT_TRUE(RequestDownload(u"down"));
    WaitFinished("OnDownloadFinished", downloads + 1);
    ASSERT_EQ(Finished("OnDownloadFinished").back(), (std::vector<std::u16string>{u"down", u"1"}));
    ASSERT_TRUE(ReadingAgainWhileHung(*control));
    ASSERT_TRUE(control->Txt(c.upperBox).Type(u"500"));
    control->WriteButton().Click();
    EXPECT_EQ(control->StatusBar().PanelText(4),
              u"Not written: Output Scale unit is still being read from the device");

    bus_.ReleaseHang(kAddress);
    ASSERT_TRUE(Answered(*control));
    // The value typed while the page was read again stays, marked as changed, for the next Write.
    EXPECT_EQ(control->Txt(c.upperBox).Text(), u"500");
    EXPECT_EQ(control->Txt(c.upperBox).BackColor(), krg60ui::kPendingEditColour);
    control->WriteButton().Click();
    ASSERT_TRUE(Reached({13, c.index, c.written})) << Narrow(control->StatusBar().PanelText(4));
    EXPECT_EQ(WritesTo(13, c.index), (std::vector<std::u16string>{c.set[c.index == 28 ? 3 : 33], c.written}));
    Advance(2000);
    ASSERT_TRUE(Answered(*control));
  }
}

// Two controls show AI 3; one writes the damping. The other's Write of the target mode waits for its
// page to be read again, and then carries the damping the first one wrote.
TEST_F(DeviceWrittenOnBus, AnotherControlsWriteIsNeverUndone) {
  BothOnAI3();
  ASSERT_TRUE(control->Txt(29).Type(u"5"));
  control->WriteButton().Click();
  ASSERT_TRUE(Reached({3, 32, u"40A00000"}));
  // The scale goes last: once it is written, A's write is done and only B's read again hangs.
  ASSERT_TRUE(Reached({3, 28, u"42C8000000000000053E02"}));

  ASSERT_TRUE(ReadingAgainWhileHung(*other));
  ASSERT_TRUE(other->Combo(u"cmbAITarget").SelectText(u"Man"));
  other->WriteButton().Click();
  EXPECT_EQ(other->StatusBar().PanelText(4), u"Not written: Channel is still being read from the device");

  bus_.ReleaseHang(kAddress);
  ASSERT_TRUE(Answered(*other));
  EXPECT_EQ(other->Txt(29).Text(), u"5.000");
  ASSERT_TRUE(other->Combo(u"cmbAITarget").SelectText(u"Man"));
  other->WriteButton().Click();
  ASSERT_TRUE(BothUntil([&] { return WritesTo(3, 32).size() == 2; }));
  EXPECT_EQ(WritesTo(3, 32), (std::vector<std::u16string>{u"40A00000", u"40A00000"}));
  EXPECT_EQ(WritesTo(3, 21).size(), 2u);
}

// The upload's data set is on its way to the offline page when the user saves: it never shows, and a
// Save made while it would have shown stores the user's value.
TEST_F(DeviceWrittenOnBus, ADataSetReplyOlderThanTheUsersSaveNeverShows) {
  const std::vector<std::u16string> stored = DataSetValues();
  ASSERT_EQ(Write(u"92", stored), S_OK);
  std::vector<std::u16string> device = stored;
  device[3] = u"44548000C348000003E902";  // 850 in the device
  for (std::size_t k = 0; k < 36; ++k)
    ASSERT_TRUE(
        bus_.Write(kAddress, 13, static_cast<std::uint8_t>(krg60ui_e2e::kOffLineIndexes[k]), device[k]).Ok());
  Advance(2000);
  ASSERT_TRUE(PumpUntil([&] { return control->connectionState == u"Disconnected"; }));
  ASSERT_TRUE(control->Tree().ClickNode(u"Transducer"));
  ASSERT_TRUE(PumpUntil([&] { return control->Txt(64).Text() == u"12.35"; }));

  Connect();
  ASSERT_TRUE(RequestUpload(u"up"));
  WaitFinished("OnUploadFinished");
  Replies();  // the upload's data set waits in the control's queue
  std::u16string shownBetween;
  Env().queue.Post([&] {
    shownBetween = control->Txt(64).Text();
    control->SaveButton().Click();
  });
  ASSERT_TRUE(control->Txt(64).Type(u"1200"));
  control->SaveButton().Click();
  Replies();
  Env().Pump();
  Replies();
  Env().Pump();
  EXPECT_EQ(shownBetween, u"1200");
  EXPECT_EQ(control->Txt(64).Text(), u"1200.00");
  EXPECT_EQ(Core().DataSetVariable(4).GetValue(), u"44960000C348000003E902");
}

}  // namespace
