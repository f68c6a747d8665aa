/*
 * Checks the conversions between device values, their hex text and the words or boxes shown to the
 * user. The enumeration tests are tables of a result and the expected text, first from number to
 * text, then from text to hex. The field tests feed hex records to decoders that write into
 * variables or edit boxes, and look closely at short or unreadable input: number outputs keep
 * their old value, while text boxes are emptied.
 */
#include <gtest/gtest.h>

#include "com/text.h"
#include "krg60ui/codecs/enumeration.h"
#include "krg60ui/codecs/fields.h"
#include "ui/widget.h"

namespace {

using namespace krg60ui;

TEST(Enumeration, NumbersToTexts) {
  struct Case {
    std::u16string got, want;
  };
  // A channel number holds the sensor number in its high byte and the quantity in its low byte:
  // 0x0A08 is sensor 10 with PV. Sensors 0 and 11 give no text, and neither does -248, though its
  // low byte is also 08. Mode bits are not combined either: 0x88 is Auto plus Out of Service and
  // gives nothing. Unknown blocks read "None", where other unknown values give an empty text.
  const Case cases[] = {
      {mEnumeration::TargetModeToText(8), u"Auto"},
      {mEnumeration::TargetModeToText(128), u"Out of Service"},
      {mEnumeration::TargetModeToText(0x88), u""},
      {mEnumeration::TargetModeToText(0x108), u""},
      {mEnumeration::AIChannelToText(0x0108), u"PV"},
      {mEnumeration::AIChannelToText(0x0A08), u"PV"},
      {mEnumeration::AIChannelToText(0x020B), u"Sec. Value 2"},
      {mEnumeration::AIChannelToText(0), u"Disconnected"},
      {mEnumeration::AIChannelToText(0x0109), u""},
      {mEnumeration::AIChannelToText(0x0B08), u""},
      {mEnumeration::AIChannelToText(0x0008), u""},
      {mEnumeration::AIChannelToText(-248), u""},
      {mEnumeration::BlockToText(2), u"None"},
      {mEnumeration::BlockToText(-1), u"None"},
      {mEnumeration::BlockToText(14), u"Analog Input 10"},
      {mEnumeration::RelIndexToText(48, u"x"), u"User Index"},
      {mEnumeration::RelIndexToText(49, u""), u"Primary Value 9"},
      {mEnumeration::RelIndexToText(52, u""), u"Primary Value 10"},
      {mEnumeration::RelIndexToText(37, u""), u"Output."},
      {mEnumeration::DecPointToText(4), u"4"},
      {mEnumeration::LCDSwitchToText(10), u"10"},
      {mEnumeration::LCDSwitchToText(11), u""},
      {mEnumeration::SensorTypeToText(0x66), u"Pt 100 IEC"},
      {mEnumeration::SensorTypeToText(1), u"Current"},
      {mEnumeration::SensorTypeToText(0x70), u""},
      {mEnumeration::FactoryResetToText(2506), u"Warm Startup"},
      {mEnumeration::FactoryResetToText(2), u""},
      {mEnumeration::BackupRestoreToText(2), u""},
      {mEnumeration::WriteProtectionToText(2457), u"Write Unlocked"},
      {mEnumeration::WriteProtectionToText(2458), u""},
      {mEnumeration::SimulateToText(0), u"Disable"},
      {mEnumeration::RJTypeToText(0), u"Disabled"},
      {mEnumeration::GSDSelectorToText(1), u"Manufacturer Specific"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << Narrow(c.want);
}

TEST(Enumeration, TextsToHex) {
  struct Case {
    std::u16string got, want;
  };
  // Texts must match exactly, including case: "Out Of Service" fails where "Out of Service" is the
  // known text. The width belongs to the field, so 2506 becomes the four digits 09CA and a block
  // two digits, but "User Index" gives two where other relative indexes give four. "Output." with
  // its full stop is 0025 and "Output" is 000A, so the stop must be kept. A channel needs its
  // sensor number: "Sec. Value 2" with 10 gives 0A, then 0B.
  const Case cases[] = {
      {mEnumeration::ModeToHex(u"Auto"), u"08"},
      {mEnumeration::ModeToHex(u"auto"), u""},
      {mEnumeration::ModeToHex(u"Out Of Service"), u""},
      {mEnumeration::FactoryResetToHex(u"Warm Startup"), u"09CA"},
      {mEnumeration::FactoryResetToHex(u"Factory Reset Address"), u"0A98"},
      {mEnumeration::BackupRestoreToHex(u"Restore Trd Blk Default Data"), u"03"},
      {mEnumeration::SensorTypeToHex(u"Pt 100 IEC"), u"66"},
      {mEnumeration::SensorTypeToHex(u"Current"), u"01"},
      {mEnumeration::SensorTypeToHex(u"pt 100 IEC"), u""},
      {mEnumeration::SensorConnectionToHex(u"Four wires"), u"04"},
      {mEnumeration::GSDIdentNumberToHex(u""), u""},
      {mFunctions::BlockToHex(u"Analog Input 10"), u"0E"},
      {mFunctions::BlockToHex(u"Analog Output 2"), u"04"},
      {mFunctions::BlockToHex(u"analog input 1"), u""},
      {mFunctions::BlockToHex(u"None"), u"FF"},
      {mFunctions::RelIndexToHex(u"Output."), u"0025"},
      {mFunctions::RelIndexToHex(u"Output"), u"000A"},
      {mFunctions::RelIndexToHex(u"Primary Value 10"), u"0034"},
      {mFunctions::RelIndexToHex(u"User Index"), u"00"},
      {mFunctions::LCDSwitchToHex(u"10"), u"0A"},
      {mFunctions::LCDSwitchToHex(u"0"), u""},
      {mFunctions::DecPointToHex(u"4"), u"04"},
      {mFunctions::AIChannelToHex(u"Disconnected", u""), u"0000"},
      {mFunctions::AIChannelToHex(u"PV", u""), u""},
      {mFunctions::AIChannelToHex(u"PV", u"3"), u"0308"},
      {mFunctions::AIChannelToHex(u"Sec. Value 2", u"10"), u"0A0B"},
      {mFunctions::AIChannelToHex(u"Sec. Value 1", u"1"), u"010A"},
      {mFunctions::AIChannelToHex(u"PV", u"11"), u""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << Narrow(c.want);
}

TEST(Fields, ParsersStopAtFirstUnreadablePair) {
  // The outputs start at -1, a value no four-digit word can give, so an output that was not
  // written can be told from one that was set to 0.
  std::int32_t w[4] = {-1, -1, -1, -1};
  mFunctions::HexToFourWords(u"8000000000000000", w[0], w[1], w[2], w[3]);
  // Words are unsigned: 8000 is 32768 and not a negative number.
  EXPECT_EQ(w[0], 32768);
  EXPECT_EQ(w[3], 0);
  std::int32_t v[4] = {-1, -1, -1, -1};
  // Fourteen digits make three whole words and half of a fourth. The first three are written, and
  // the half word leaves its output alone.
  mFunctions::HexToFourWords(u"02000400080010", v[0], v[1], v[2], v[3]);
  EXPECT_EQ(v[0], 512);
  EXPECT_EQ(v[1], 1024);
  EXPECT_EQ(v[2], 2048);
  EXPECT_EQ(v[3], -1);

  std::uint32_t serial = 7;
  mFunctions::HexToLong(u"FFFFFFFF", serial);
  EXPECT_EQ(serial, 4294967295u);
  // The third pair is unreadable, so the number keeps its previous value as a whole; the two good
  // pairs before it are not stored.
  mFunctions::HexToLong(u"0000ZZ00", serial);
  EXPECT_EQ(serial, 4294967295u);
  // Lower-case digits are read too: 0012d687 is 1234567.
  mFunctions::HexToLong(u"0012d687", serial);
  EXPECT_EQ(serial, 1234567u);

  std::int32_t a = -1, b = -1, c = -1;
  // Two bytes for three outputs: the first two are set and the third stays at -1.
  mFunctions::HexToThreeBytes(u"0898", a, b, c);
  EXPECT_EQ(a, 8);
  EXPECT_EQ(b, 0x98);
  EXPECT_EQ(c, -1);
}

TEST(Fields, RecordDecoders) {
  ui::Edit upper, lower, value;
  std::int32_t unit = -1, status = -1;
  // The record is the upper value, the lower value and the unit, high byte first: 44548000 is 850,
  // C3480000 is -200 and 03E9 is 1001. Scaling values show two decimals, the value with status
  // below shows three.
  mFunctions::DisplayScaling(u"44548000C348000003E900", upper, lower, unit);
  EXPECT_EQ(upper.Text(), u"850.00");
  EXPECT_EQ(lower.Text(), u"-200.00");
  EXPECT_EQ(unit, 1001);

  mFunctions::DisplayFloatStatus(u"42C8000080", value, status);
  EXPECT_EQ(value.Text(), u"100.000");
  EXPECT_EQ(status, 128);
  // Without the status byte the status keeps the 128 read just before.
  mFunctions::DisplayFloatStatus(u"42C80000", value, status);
  EXPECT_EQ(status, 128);

  // A value the DTM could not read shows empty boxes, never a number.
  unit = 5;
  // "42C8" is half a float, so it counts as unread like "None" and the empty text. The boxes still
  // hold numbers from the calls above, which must be cleared, while the unit keeps its 5.
  for (const char16_t* unread : {u"None", u"", u"42C8"}) {
    mFunctions::DisplayScaling(unread, upper, lower, unit);
    EXPECT_EQ(upper.Text(), u"") << Narrow(unread);
    EXPECT_EQ(lower.Text(), u"") << Narrow(unread);
    EXPECT_EQ(unit, 5);
    mFunctions::DisplayFloatStatus(unread, value, status);
    EXPECT_EQ(value.Text(), u"") << Narrow(unread);
  }

  std::int32_t simStatus = -1, enable = -1;
  double simulated = 0;
  // One status byte, four bytes of float and one enable byte: 00, then 41480000 for 12.5, then 01.
  mFunctions::HexToSimulation(u"004148000001", simStatus, simulated, enable);
  EXPECT_EQ(simStatus, 0);
  EXPECT_DOUBLE_EQ(simulated, 12.5);
  EXPECT_EQ(enable, 1);
}

TEST(Fields, VisibleStrings) {
  ui::Edit box;
  // The sixth byte, 20, is a blank and stays in the text; the zero bytes after it end the text.
  mFunctions::DisplayVisibleString(u"505431303120" + std::u16string(40, u'0'), box);
  EXPECT_EQ(box.Text(), u"PT101 ");
  // Every character a device string holds shows; the first other byte ends the text.
  mFunctions::DisplayVisibleString(u"41422843", box);
  EXPECT_EQ(box.Text(), u"AB(C");
  // 21 and 7E are the ends of the range tested here and both show. 7F ends the text, so the 41
  // behind it is not shown.
  mFunctions::DisplayVisibleString(u"23217E7F41", box);
  EXPECT_EQ(box.Text(), u"#!~");
  mFunctions::DisplayVisibleString(u"41E941", box);
  EXPECT_EQ(box.Text(), u"A");
  mFunctions::DisplayVisibleString(u"5441472D3100000000", box);
  EXPECT_EQ(box.Text(), u"TAG-1");
  // The odd digit at the end makes no whole byte and is dropped, leaving 30 characters from 60
  // digits.
  mFunctions::DisplayVisibleString(std::u16string(60, u'4') + u"1", box);  // 30 'D', 50 max
  EXPECT_EQ(box.Text().size(), 30u);

  // Short texts are filled with zero bytes to 32 bytes, or 64 digits: six characters give 12
  // digits and 52 zeros follow.
  EXPECT_EQ(mFunctions::VisibleStringToHex(u"PT-101"), u"50542D313031" + std::u16string(52, u'0'));
  EXPECT_EQ(mFunctions::VisibleStringToHex(u""), std::u16string(64, u'0'));
  // Longer texts are not cut to the 32 bytes: 40 characters give 80 digits, so a caller with a
  // fixed field has to limit the length itself.
  EXPECT_EQ(mFunctions::VisibleStringToHex(std::u16string(40, u'A')).size(), 80u);
  // A control character stays a whole byte, so the tag is still even-length hex.
  EXPECT_EQ(mFunctions::VisibleStringToHex(u"\u0001").substr(0, 2), u"01");
  // Characters beyond ASCII also take one byte each: the euro sign, U+20AC, becomes 80 and not the
  // two bytes of its code.
  EXPECT_EQ(mFunctions::VisibleStringToHex(u"\u00E9\u20AC").substr(0, 4), u"E980");
}

}  // namespace
