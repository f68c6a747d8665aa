// What the user types for the device: a number or element goes as typed or is refused naming its
// box, and a text goes whole or is refused for a character the device cannot store.
#include "com/text.h"
#include "control_fixture.h"

namespace krg60ui_test {
namespace {

// Monitor 1 of the display shown: AI 3's output, element 2, mnemonic "TEMP".
class DisplayBoxes : public ControlTest {
 protected:
  void SetUp() override {
    GoOnline();
    ClickNode(u"LCD Config");
    Answer(3500, Reply({{u"LCDFunctionBlock", u"07"},
                        {u"LCDRelIndex", u"000A"},
                        {u"LCDElement", u"02"},
                        {u"LCDMnemonic", u"54454D50"},
                        {u"LCDDecPoint", u"04"},
                        {u"LCDAlphaNum", u"00"}}));
  }
  // Attribute `n` of the write, or the status text when nothing was sent.
  std::u16string Written(int n) {
    const std::size_t sent = dtm->requests.size();
    control->WriteButton().Click();
    if (dtm->requests.size() == sent) return control->StatusBar().PanelText(4);
    return Attribute(LastRequest(), n);
  }
};

struct Typed {
  const char16_t* text;
  const char16_t* sent;  // the attribute, or the status text of a refusal
};

TEST_F(DisplayBoxes, NumberIsAWholeNumberAsTypedOrRefused) {
  ASSERT_TRUE(control->Combo(u"cmbRelativeIndexMonit(0)").SelectText(u"User Index"));
  const Typed cases[] = {
      {u"300", u"012C"},
      {u"0", u"0000"},
      {u"65535", u"FFFF"},
      {u" 7 ", u"0007"},
      {u"2.4", u"Not written: Number \"2.4\" is no relative index (0 to 65535)"},
      {u"1,5", u"Not written: Number \"1,5\" is no relative index (0 to 65535)"},
      {u"0x10", u"Not written: Number \"0x10\" is no relative index (0 to 65535)"},
      {u"1e3", u"Not written: Number \"1e3\" is no relative index (0 to 65535)"},
      {u"65536", u"Not written: Number \"65536\" is no relative index (0 to 65535)"},
      {u"-1", u"Not written: Number \"-1\" is no relative index (0 to 65535)"},
      {u"abc", u"Not written: Number \"abc\" is no relative index (0 to 65535)"},
      {u"", u"Not written: Number \"\" is no relative index (0 to 65535)"},
  };
  for (const Typed& c : cases) {
    ASSERT_TRUE(control->Txt(114).Type(c.text));
    EXPECT_EQ(Written(2), c.sent) << Narrow(c.text);
  }
}

TEST_F(DisplayBoxes, StructureElementIsOneByteAsTypedOrRefused) {
  const Typed cases[] = {
      {u"Whole Structure", u"FF"},
      {u"7", u"07"},
      {u"1F", u"1F"},
      {u"0a", u"0A"},
      {u"10", u"10"},
      {u"123", u"Not written: Structure Element \"123\" is no element (hex 00 to FF, or Whole Structure)"},
      {u"1000", u"Not written: Structure Element \"1000\" is no element (hex 00 to FF, or Whole Structure)"},
      {u"abc", u"Not written: Structure Element \"abc\" is no element (hex 00 to FF, or Whole Structure)"},
      {u"zz", u"Not written: Structure Element \"zz\" is no element (hex 00 to FF, or Whole Structure)"},
      {u"whole Structure",
       u"Not written: Structure Element \"whole Structure\" is no element (hex 00 to FF, or Whole "
       u"Structure)"},
      {u"", u"Not written: Structure Element \"\" is no element (hex 00 to FF, or Whole Structure)"},
  };
  for (const Typed& c : cases) {
    ASSERT_TRUE(control->Txt(131).Type(c.text));
    EXPECT_EQ(Written(3), c.sent) << Narrow(c.text);
  }
}

// The hex digits of a visible string's characters, padded with zero bytes to `bytes`.
std::u16string Padded(const std::u16string& text, std::size_t bytes) {
  std::u16string hex;
  for (char16_t c : text) hex += com::BytesToHex({static_cast<std::uint8_t>(c)});
  while (hex.size() < 2 * bytes) hex += u"00";
  return hex;
}

TEST_F(DisplayBoxes, MnemonicCharactersTheDeviceCannotStoreAreRefused) {
  const Typed cases[] = {
      {u"T(1)#~", nullptr},
      {u"TEMP\u00B0", u"Not written: Mnemonic holds \"\u00B0\", a character the device cannot store"},
      {u"Temp\u03A9", u"Not written: Mnemonic holds \"\u03A9\", a character the device cannot store"},
  };
  for (const Typed& c : cases) {
    ASSERT_TRUE(control->Txt(132).Type(c.text));
    EXPECT_EQ(Written(4), c.sent ? c.sent : Padded(c.text, 16)) << Narrow(c.text);
  }
}

TEST_F(ControlTest, TagIsWrittenWholeAndShownWholeOrRefused) {
  GoOnline();
  ClickNode(u"Device Identification");
  const Typed cases[] = {
      {u"TT-101 (A) #1", nullptr},
      {u"!\"#$&'()*+,;<=>?@]^`{|}~", nullptr},
      {u"Temp\u03A9",
       u"Not written: Physical Block Tag holds \"\u03A9\", a character the device cannot store"},
      {u"Caf\u00E9",
       u"Not written: Physical Block Tag holds \"\u00E9\", a character the device cannot store"},
      {u"A\u0001B", u"Not written: Physical Block Tag holds \"\u0001\", a character the device cannot store"},
      {u"T\U0001F321",
       u"Not written: Physical Block Tag holds \"\U0001F321\", a character the device cannot store"},
  };
  for (const Typed& c : cases) {
    ASSERT_TRUE(control->Txt(53).Type(c.text));
    const std::size_t sent = dtm->requests.size();
    control->WriteButton().Click();
    if (c.sent) {
      EXPECT_EQ(dtm->requests.size(), sent) << Narrow(c.text);
      EXPECT_EQ(control->StatusBar().PanelText(4), c.sent);
      continue;
    }
    ASSERT_EQ(dtm->requests.size(), sent + 1) << Narrow(control->StatusBar().PanelText(4));
    const std::u16string written = Attribute(LastRequest(), 1);
    EXPECT_EQ(written, Padded(c.text, 32));
    // The device answers what was written; the page shows it as typed (the rows after the ordering
    // code are left out).
    Answer(100, Reply({{u"PHYTag", written},
                       {u"PHYManufacturer", u"4E3A"},
                       {u"TRDOrderingCode", Padded(u"KRG60-P (EX)", 32)}}));
    EXPECT_EQ(control->Txt(53).Text(), c.text);
    EXPECT_EQ(control->Txt(50).Text(), u"KRG60-P (EX)");
  }
}

}  // namespace
}  // namespace krg60ui_test
