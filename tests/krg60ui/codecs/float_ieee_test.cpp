/*
 * Checks the conversion between typed decimal text and the eight hex digits of an IEEE single, in
 * both directions, and the byte-to-bits helper. FloatToHex answers an optional: it is empty for
 * refused text, while blank text gives the word None. HexToFloat answers a double, so patterns
 * beyond the range of a single still have a value to compare.
 */
#include "krg60ui/codecs/float_ieee.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "com/text.h"

namespace {

using namespace krg60ui;

// Comma and point both serve as the decimal separator, and a negative zero loses its sign. For
// example 12.5 is 1.5625 * 2^3: exponent 127 + 3 = 130 and fraction .5625 give 41480000.
TEST(FloatToHex, TypedTexts) {
  struct Case {
    std::u16string typed, hex;
  };
  const Case cases[] = {
      {u"", u"None"},
      {u"   ", u"None"},
      {u"0", u"00000000"},
      {u"0,0000", u"00000000"},
      {u"-0", u"00000000"},
      {u"-0.0", u"00000000"},
      {u"0.00000", u"00000000"},
      {u"00", u"00000000"},
      {u"12.5", u"41480000"},
      {u"12,5", u"41480000"},
      {u"-12,375", u"C1460000"},
      {u".5", u"3F000000"},
      {u"-.5", u"BF000000"},
      {u"+5", u"40A00000"},
      {u"12.", u"41400000"},
      {u"850", u"44548000"},
      {u"-200", u"C3480000"},
      {u"100", u"42C80000"},
      {u"1000000", u"49742400"},
      // The nearest single, ties to even: what was typed, not a cut mantissa.
      {u"3.3", u"40533333"},
      {u"4.7", u"40966666"},
      {u"1.1", u"3F8CCCCD"},
      {u"65535.99", u"477FFFFD"},
      {u"123456789", u"4CEB79A3"},
      {u"0.1", u"3DCCCCCD"},
      {u"0.001", u"3A83126F"},
      {u"0.000001", u"358637BD"},
      {u"0.0000001", u"33D6BF95"},
      {u"1234567890.5", u"4E932C06"},
      // Blanks around the number are trimmed; the sign stays.
      {u" -12.5", u"C1480000"},
      {u"12.5  ", u"41480000"},
      {u"\t-5.5 ", u"C0B00000"},
      // Beyond 2^31, up to the largest single the pages show.
      {u"2147483648", u"4F000000"},
      {u"3000000000", u"4F32D05E"},
      {u"12345678901", u"5037F707"},
      {u"3.4E38", u"7F7FC99E"},
      {u"3.4028235e38", u"7F7FFFFF"},
      {u"-3.4e+38", u"FF7FC99E"},
      {u"340000000000000000000000000000000000000.000", u"7F7FC99E"},
      {u"1.5e3", u"44BB8000"},
      {u"25E-1", u"40200000"},
  };
  for (const Case& c : cases) {
    const auto hex = ModFloatIeee::FloatToHex(c.typed);
    // An empty optional must not be dereferenced below, so this check ends the test instead of
    // only noting the failure.
    ASSERT_TRUE(hex.has_value()) << Narrow(c.typed);
    EXPECT_EQ(*hex, c.hex) << Narrow(c.typed);
  }
}

// A text is refused whole, never read up to its first bad character. The upper limit follows
// rounding: 3.4028235e38 still rounds to the largest single, 3.40282357e38 does not. Values too
// small for a normal single, such as 1e-40, are refused and not turned into zero.
TEST(FloatToHex, AnythingButANumberIsRefused) {
  for (const char16_t* typed :
       {u"12a.5", u"--5.5", u"abc", u".", u"-", u"12.5x", u"1.-5", u"1,234.5", u"1 2", u"+-1", u"1e",
        u"1e999", u"4E38", u"1e39", u"0x10", u"3.40282357e38", u"1e-40", u"-1e-45"})
    EXPECT_FALSE(ModFloatIeee::FloatToHex(typed).has_value()) << Narrow(typed);
}

TEST(FloatToHex, ConversionsAreIndependent) {
  ASSERT_EQ(ModFloatIeee::FloatToHex(u"8"), u"41000000");
  EXPECT_EQ(ModFloatIeee::FloatToHex(u"0.0000001"), u"33D6BF95");
}

// One digit before the point and fourteen after it make fifteen significant digits.
std::string Fifteen(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.14E", value);
  return buffer;
}

// Exponents 0 and 255 are read like the others, with the leading 1 added: 7F800000 is 2^128, not
// infinity, and 80000000 is -2^-127. Only the exact text 00000000 is zero; seven zeros or None
// give 2^-127.
TEST(HexToFloat, Patterns) {
  struct Case {
    std::u16string hex;
    std::string fifteenDigits;
  };
  const Case cases[] = {
      {u"0000000", "5.87747175411144E-39"},  {u"80000000", "-5.87747175411144E-39"},
      {u"00000001", "5.87747245476067E-39"}, {u"7F800000", "3.40282366920938E+38"},
      {u"7FC00000", "5.10423550381407E+38"}, {u"FFFFFFFF", "-6.80564693277057E+38"},
      {u"3DCCCCCD", "1.00000001490116E-01"}, {u"4048F5C3", "3.14000010490417E+00"},
      {u"4048F5C", "3.13995647430420E+00"},  {u"None", "5.87747175411144E-39"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Fifteen(mFunctions::HexToFloat(c.hex)), c.fifteenDigits) << Narrow(c.hex);
  EXPECT_EQ(mFunctions::HexToFloat(u"00000000"), 0.0);
  EXPECT_EQ(mFunctions::HexToFloat(u"41480000"), 12.5);
  EXPECT_EQ(mFunctions::HexToFloat(u"C3480000"), -200.0);
  // The pattern stands for 2^53 = 9007199254740992; the result is rounded to fifteen significant
  // digits, hence the 990 at the end.
  EXPECT_EQ(mFunctions::HexToFloat(u"5A000000"), 9007199254740990.0);
  EXPECT_EQ(mFunctions::HexToFloat(u"35000000"), 4.76837158203125E-07);
  EXPECT_EQ(mFunctions::HexToFloat(u"3dcccccd"), mFunctions::HexToFloat(u"3DCCCCCD"));
  EXPECT_EQ(mFunctions::ByteToBits(0), u"00000000");
  EXPECT_EQ(mFunctions::ByteToBits(0xA5), u"10100101");
}

}  // namespace
