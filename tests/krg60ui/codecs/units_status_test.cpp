/*
 * Checks two lookups in both directions: unit codes against unit texts, and status bytes against
 * status texts, with the list that offers the latter. Neither is one to one, as several codes or
 * bytes can share a text. The round trips therefore start from a shown text, turn it into hex and
 * demand the same text again, not the same number. A text that is not found gives an empty string.
 */
#include <gtest/gtest.h>

#include "com/text.h"
#include "krg60ui/codecs/status.h"
#include "krg60ui/codecs/units.h"
#include "ui/combo_box.h"

namespace {

using namespace krg60ui;

// The hex need not be that of the code the text came from: 1212 shows mA, yet mA turns into 04BB,
// which is 1211. In the same way pH from 1422 becomes 04FA, which is 1274.
TEST(Units, CodeToTextAndBack) {
  struct Case {
    int code;
    std::u16string text, hex;
  };
  const Case cases[] = {
      {1001, u"°C", u"03E9"},  {1010, u"m", u"03F2"},
      {1013, u"mm", u"03F5"},  {1023, u"m²", u"03FF"},
      {1212, u"mA", u"04BB"},  {1057, u"ms", u"0420"},
      {1422, u"pH", u"04FA"},  {1124, u"mN", u"0463"},
      {1132, u"Mpa", u"046C"}, {1363, u"US gallon per minute", u"0553"},
      {1006, u"'", u"03EE"},   {1007, u"''", u"03EF"},
      {1000, u"K", u"03E8"},   {1525, u"mH2O", u"05F5"},
      {1014, u"µm", u"03F6"},  {1017, u"Å", u"03F9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mAllUnits::UnitToText(c.code), c.text) << c.code;
    EXPECT_EQ(mAllUnits::UnitToHex(c.text), c.hex) << Narrow(c.text);
  }
}

// Some spellings are accepted but not shown: MPa finds 046C (1132), whose own text is Mpa. The
// match is exact in case and blanks, so KW is found while kW is not.
TEST(Units, TextToCodeOnlyRowsAndMisses) {
  EXPECT_EQ(mAllUnits::UnitToHex(u"MPa"), u"046C");
  EXPECT_EQ(mAllUnits::UnitToHex(u"GPM"), u"0553");
  EXPECT_EQ(mAllUnits::UnitToHex(u"MV"), u"04D9");
  EXPECT_EQ(mAllUnits::UnitToHex(u"degTwad"), u"0456");
  EXPECT_EQ(mAllUnits::UnitToHex(u"KW"), u"04A6");
  for (const char16_t* miss : {u"kW", u"mv", u" mA", u"mA ", u""})
    EXPECT_EQ(mAllUnits::UnitToHex(miss), u"") << Narrow(miss);
  for (int code : {0, -1, 65535, 1521, 1524, 1526}) EXPECT_EQ(mAllUnits::UnitToText(code), u"") << code;
}

TEST(Units, EveryShownTextTurnsBackIntoACode) {
  for (int code = 1000; code <= 1525; ++code) {
    const std::u16string text = mAllUnits::UnitToText(code);
    // Codes without a unit lie between the others in this range.
    if (text.empty()) continue;
    const std::u16string hex = mAllUnits::UnitToHex(text);
    // Checked before std::stoi, which throws on an empty text.
    ASSERT_EQ(hex.size(), 4u) << code;
    EXPECT_EQ(mAllUnits::UnitToText(std::stoi(Narrow(hex), nullptr, 16)), text) << code;
  }
}

// Where a text does not name the limit bits, the way back gives them as zero: 0x5E and 0x5C share
// a text, which becomes 5C. Of several bytes with one text a single one is chosen, so 0xDC comes
// back as D0.
TEST(Status, TextsOfBytes) {
  struct Case {
    int byte;
    std::u16string text, hex;
  };
  const Case cases[] = {
      {0x00, u"Bad & Non-specific", u"00"},
      {0x1F, u"Bad & Out of Service & Constant", u"1F"},
      {0x80, u"Good (NC)", u"80"},
      {0x5E, u"Uncertain & Config. Error", u"5C"},
      {0x61, u"Uncertain & Simulate Value", u"60"},
      {0xA7, u"Good (NC) & Maintenance Required", u"A4"},
      {0xDC, u"Good (C) & Reserved", u"D0"},
      {0xDD, u"Good (C) & Fail Safe Active (FSA) & Low Limited", u"DD"},
      {0xE2, u"Good (C) & Initiate Fail Safe(IFS) & High Limited", u"E2"},
      {0x81, u"Good (NC) &  Low Limited", u"81"},
      {0x92, mStatusProfibus::StatusToText(0x92), u"92"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mStatusProfibus::StatusToText(c.byte), c.text) << c.byte;
    EXPECT_EQ(mStatusProfibus::StatusToHex(c.text), c.hex) << c.byte;
  }
}

// A byte without a text of its own falls back to a bare group name. 0xE4 and 0xFF, like numbers
// outside a byte, fall back to Good (NC). Bad and Uncertain alone have no hex, whereas Good (NC)
// is the text of 0x80.
TEST(Status, FallbacksAndMisses) {
  for (int b : {0x9C, 0xA8, 0xBF, 0xE4, 0xFF, 256, -1})
    EXPECT_EQ(mStatusProfibus::StatusToText(b), u"Good (NC)") << b;
  for (int b : {0x20, 0x3F}) EXPECT_EQ(mStatusProfibus::StatusToText(b), u"Bad");
  for (int b : {0x68, 0x7F}) EXPECT_EQ(mStatusProfibus::StatusToText(b), u"Uncertain");
  for (const char16_t* t : {u"Bad", u"Uncertain", u"Good (NC) & Low Limited", u"good (nc)", u""})
    EXPECT_EQ(mStatusProfibus::StatusToHex(t), u"") << Narrow(t);
}

TEST(Status, FilledListHoldsEveryTextInOrder) {
  ui::ComboBox list;
  // An entry from before, which the fill has to remove: the count and item 0 below would show it.
  list.AddString(u"old");
  mStatusProfibus::FillStatusList(list);
  ASSERT_EQ(list.Count(), 146);
  EXPECT_EQ(list.ItemText(0), u"Bad & Non-specific");
  EXPECT_EQ(list.ItemText(32), u"Good (NC)");
  EXPECT_EQ(list.ItemText(50), mStatusProfibus::StatusToText(0x92));
  EXPECT_EQ(list.ItemText(60), u"Good (C) & Non-specific");
  EXPECT_EQ(list.ItemText(64), u"Good (C) & Reserved");
  // The same text as item 64: repeated texts stay separate items, so an index does not follow from
  // a text.
  EXPECT_EQ(list.ItemText(67), u"Good (C) & Reserved");
  EXPECT_EQ(list.ItemText(96), u"Uncertain & Non-specific");
  EXPECT_EQ(list.ItemText(124), u"Good (NC) & IFS");
  EXPECT_EQ(list.ItemText(132), u"Uncertain & Config. Error");
  EXPECT_EQ(list.ItemText(145), u"Uncertain");
  // Whatever byte arrives, its text can be selected in the list.
  for (int b = 0; b < 256; ++b) {
    const std::u16string text = mStatusProfibus::StatusToText(b);
    EXPECT_NE(list.FindExact(text), ui::ComboBox::kNone) << b;
  }
  // The last two items are the bare names Bad and Uncertain, which have no hex to turn back.
  for (int i = 0; i < 144; ++i) {
    const std::u16string hex = mStatusProfibus::StatusToHex(list.ItemText(i));
    ASSERT_EQ(hex.size(), 2u) << i;
    EXPECT_EQ(mStatusProfibus::StatusToText(std::stoi(Narrow(hex), nullptr, 16)), list.ItemText(i));
  }
  // 0x92 has a text no other byte has.
  int uses = 0;
  for (int b = 0; b < 256; ++b)
    uses += mStatusProfibus::StatusToText(b) == mStatusProfibus::StatusToText(0x92);
  EXPECT_EQ(uses, 1);
}

}  // namespace
