// The VARIANT subset: null versus empty BSTR, widths, text conversion.
#include "com/variant.h"

#include <gtest/gtest.h>

#include "com/text.h"

namespace com {
namespace {

// Variants are built from typed values or from text and compared by value, type and text form. A
// null BSTR and an empty one are unequal although both read as empty text. Integer cuts a number
// to the width of its type, whereas FromText refuses a number that does not fit.
TEST(Variant, NullAndEmptyBstrDiffer) {
  EXPECT_NE(Variant::Bstr(std::nullopt), Variant::Bstr(u""));
  EXPECT_EQ(Variant::Bstr(std::nullopt).ToText(), u"");
  EXPECT_FALSE(Variant().bstr().has_value());
  EXPECT_EQ(Variant().vt(), VT_EMPTY);
}

TEST(Variant, IntegersKeepTheirTypeWidth) {
  EXPECT_EQ(Variant::Integer(VT_I1, 0xFF).integer(), -1);
  EXPECT_EQ(Variant::Integer(VT_UI1, -1).integer(), 255);
  // Only the low 16 bits stay: 0x12345 becomes 0x2345.
  EXPECT_EQ(Variant::Integer(VT_UI2, 0x12345).integer(), 0x2345);
  // Both arguments have the same low 32 bits, so the stored values are equal.
  EXPECT_EQ(Variant::Integer(VT_I4, 0xFFFFFFFF), Variant::Integer(VT_I4, -1));
  EXPECT_EQ(Variant::Bool(true).integer(), VARIANT_TRUE);
  // A type that is not an integer type is answered by an exception, unlike the nullopt with which
  // FromText refuses a text.
  EXPECT_THROW(Variant::Integer(VT_BSTR, 1), std::invalid_argument);
  EXPECT_THROW(Variant::Integer(VT_R8, 1), std::invalid_argument);
}

struct TextCase {
  VARTYPE vt;
  std::u16string text;
  std::optional<std::u16string> back;  // ToText of the converted value; nullopt: refused
};

TEST(Variant, ConvertsFromAndToText) {
  // The text need not come back as it went in: "True" and "1" both become VARIANT_TRUE, which
  // reads "-1".
  const TextCase cases[] = {
      {VT_I1, u"-128", u"-128"},
      {VT_I1, u"128", std::nullopt},
      {VT_UI1, u"255", u"255"},
      {VT_UI1, u"-1", std::nullopt},
      {VT_I2, u" 12 ", u"12"},
      {VT_I4, u"12x", std::nullopt},
      {VT_UI4, u"4294967295", u"4294967295"},
      {VT_UI4, u"4294967296", std::nullopt},
      {VT_UI8, u"18446744073709551615", u"18446744073709551615"},
      {VT_UI8, u"18446744073709551616", std::nullopt},
      {VT_I8, u"-9223372036854775808", u"-9223372036854775808"},
      {VT_BOOL, u"True", u"-1"},
      {VT_BOOL, u"false", u"0"},
      {VT_BOOL, u"1", u"-1"},
      {VT_BOOL, u"yes", std::nullopt},
      {VT_R4, u"1.5", u"1.5"},
      {VT_R4, u"0.1", u"0.1"},  // shortest form that reads back as the same float
      {VT_R4, u"1e39", std::nullopt},
      {VT_R8, u"0.1", u"0.1"},
      {VT_R8, u"-2.5e-300", u"-2.5e-300"},
      {VT_R8, u"", std::nullopt},
      {VT_R8, u"1,5", std::nullopt},
      {VT_R8, u"\u0661", std::nullopt},  // Arabic-Indic digit
      {VT_BSTR, u" keep blanks ", u" keep blanks "},
      {VT_EMPTY, u"", u""},
      {VT_EMPTY, u"x", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto v = Variant::FromText(c.vt, c.text);
    // This must be an ASSERT: the check below dereferences c.back, which holds a value only if
    // both sides agree here.
    ASSERT_EQ(v.has_value(), c.back.has_value()) << c.vt << " " << Narrow(c.text);
    if (v) {
      EXPECT_EQ(v->vt(), c.vt);
      EXPECT_EQ(v->ToText(), *c.back) << c.vt << " " << Narrow(c.text);
    }
  }
}

}  // namespace
}  // namespace com
