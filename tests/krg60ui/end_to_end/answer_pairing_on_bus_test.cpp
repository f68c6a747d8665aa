// The control on KRG60PDTM over the simulated bus while the device is slow to answer: many reads of
// one page out at once, and two controls on one DTM, each fill their page from their own block's
// answer, and an unchanged Write puts back on the device exactly the bytes that block holds.
#include <functional>
#include <map>

#include "control_on_krg60.h"
#include "krg60ui/codecs/float_ieee.h"

namespace {

using krg60::test::Access;

class AnswersOnBus : public krg60ui_e2e::ControlOnKrg60 {
 protected:
  // Analog input `block` (slot `block`) in Auto, its output scale 0 to 100 x `block` °C, its channel
  // the PV of its own input and its damping `block` seconds.
  void GiveOwnValues(int block) {
    const auto slot = static_cast<std::uint8_t>(block);
    const auto hex = [](int number) {
      return *krg60ui::ModFloatIeee::FloatToHex(com::FormatDecimal(number));
    };
    for (const auto& [index, value] : std::initializer_list<std::pair<std::uint8_t, std::u16string>>{
             {21, u"08"},
             {22, u"080808"},
             {28, hex(100 * block) + u"0000000003E900"},
             {30, com::BytesToHex({slot, 0x08})},
             {32, hex(block)}})
      ASSERT_TRUE(bus_.Write(kAddress, slot, index, value).Ok());
  }
  void PumpAll() {
    for (krg60ui::UserCntrl* each : controls) each->Window().Env().Pump();
  }
  // Online, each control with its identification page answered.
  void StartOnline() {
    Connect();
    Advance(2000);
    ASSERT_TRUE(krg60::test::WaitUntil([&] {
      PumpAll();
      for (krg60ui::UserCntrl* each : controls)
        if (each->connectionState != u"Connected" || !each->Frame(u"frmInfo").Visible()) return false;
      return true;
    }));
  }
  // The device holds back every answer while `open` clicks the pages; then it answers, and every
  // control has had the `count` basic-settings answers that follow.
  void OpenWhileTheDeviceWaits(const std::function<void()>& open, std::size_t count) {
    const auto answers = [&] {
      const auto replies = Replies();
      return static_cast<std::size_t>(std::count_if(replies.begin(), replies.end(),
                                                    [](const auto& reply) { return reply.first == 300; }));
    };
    const std::size_t before = answers();
    bus_.HangAccesses(kAddress);
    open();
    ASSERT_TRUE(bus_.WaitForHungAccesses(1, std::chrono::seconds(5)));
    bus_.ReleaseHang(kAddress);
    ASSERT_TRUE(krg60::test::WaitUntil([&] { return answers() >= before + count; }));
    PumpAll();
  }
  // Write on `sender`'s page, unchanged: every write it puts on the device goes to the block shown and
  // carries what that block holds.
  void ExpectUnchangedWriteKeeps(krg60ui::UserCntrl& sender, int block) {
    std::map<std::pair<int, int>, std::u16string> held;  // every parameter of the block
    for (int index = 0; index <= 255; ++index)
      if (const auto bytes =
              bus_.Value(kAddress, static_cast<std::uint8_t>(block), static_cast<std::uint8_t>(index)))
        held[{block, index}] = com::BytesToHex(*bytes);
    const std::size_t before = Accesses().size();
    sender.WriteButton().Click();
    std::vector<Access> writes;
    ASSERT_TRUE(krg60::test::WaitUntil([&] {
      PumpAll();
      const auto accesses = Accesses();
      writes.clear();
      for (std::size_t k = before; k < accesses.size(); ++k)
        if (!accesses[k].written.empty()) writes.push_back(accesses[k]);
      return writes.size() >= 4;
    }));
    for (const Access& write : writes) {
      SCOPED_TRACE(testing::PrintToString(write));
      const auto known = held.find({write.slot, write.index});
      ASSERT_NE(known, held.end());
      EXPECT_EQ(write.written, known->second);
    }
    EXPECT_TRUE(std::any_of(writes.begin(), writes.end(),
                            [&](const Access& w) { return w.slot == block && w.index == 30; }));
    EXPECT_TRUE(std::any_of(writes.begin(), writes.end(),
                            [&](const Access& w) { return w.slot == block && w.index == 32; }));
  }

  std::vector<krg60ui::UserCntrl*> controls{control.get()};
};

TEST_F(AnswersOnBus, NineBlockReadsOutAtOnceEachShowAndWriteTheirOwnBlock) {
  for (int block = 1; block <= 10; ++block) GiveOwnValues(block);
  StartOnline();
  // Through inputs 1 to 9 faster than the device answers; then on to the page `shown`.
  for (const int shown : {9, 4}) {
    SCOPED_TRACE(shown);
    OpenWhileTheDeviceWaits(
        [&] {
          std::vector<int> opened{1, 2, 3, 4, 5, 6, 7, 8, 9};
          if (shown != 9) opened.push_back(shown);
          for (const int block : opened)
            ASSERT_TRUE(control->Tree().ClickNode(u"Analog Input " + com::FormatDecimal(block)));
        },
        shown == 9 ? 9 : 10);
    EXPECT_EQ(control->Txt(29).Text(), com::FormatDecimal(shown) + u".000");
    EXPECT_EQ(control->Combo(u"cmbChannel").Text(), u"PV");
    ExpectUnchangedWriteKeeps(*control, shown);
  }
}

TEST_F(AnswersOnBus, TwoControlsOnOneDtmEachShowAndWriteTheirOwnBlock) {
  // The frame opened online and offline parameterisation of the one DTM together.
  com::ComPtr<krg60ui::UserCntrl> other(new krg60ui::UserCntrl());
  VARIANT_BOOL linked = VARIANT_FALSE;
  ASSERT_EQ(other->Init(u"invoke-8", dtm_.get(), &linked), S_OK);
  ASSERT_EQ(linked, VARIANT_TRUE);
  struct Release {
    krg60ui::UserCntrl& control;
    ~Release() {
      VARIANT_BOOL released = VARIANT_FALSE;
      control.PrepareToRelease(&released);
    }
  } release{*other};
  controls.push_back(other.get());
  for (const int block : {3, 5}) GiveOwnValues(block);
  StartOnline();

  OpenWhileTheDeviceWaits(
      [&] {
        ASSERT_TRUE(control->Tree().ClickNode(u"Analog Input 3"));
        ASSERT_TRUE(other->Tree().ClickNode(u"Analog Input 5"));
      },
      2);
  EXPECT_EQ(control->Txt(29).Text(), u"3.000");
  EXPECT_EQ(other->Txt(29).Text(), u"5.000");
  ExpectUnchangedWriteKeeps(*other, 5);
  ExpectUnchangedWriteKeeps(*control, 3);
}

}  // namespace
