// Decimal, hex, trim and UTF-8 helpers.
#include "com/text.h"

#include <gtest/gtest.h>

#include <limits>

namespace com {
namespace {

// Tables of inputs with their expected results, and a few direct checks, pin down the text
// helpers. The lenient decimal reader takes the leading number, gives 0 when there is none and
// stops at the 32-bit limits. The strict one gives nullopt unless the text, apart from blanks at
// its ends, is one number within the caller's bounds. Hex, trimming, quoting and UTF-8 follow,
// with the stress on malformed and boundary input.
struct LenientCase {
  std::u16string text;
  std::int32_t expected;
};

TEST(ParseDecimalLenient, ReadsLeadingNumberAndSaturates) {
  // The lenient reader has no error value, so a 0 for "abc" or "-" looks the same as a 0 that was
  // read. Callers that must tell them apart need the strict reader.
  const LenientCase cases[] = {
      {u"", 0},
      {u"abc", 0},
      {u"-", 0},
      {u"42", 42},
      {u"  \t\n17", 17},
      {u"+8", 8},
      {u"-8", -8},
      {u"12abc", 12},
      {u"12 34", 12},
      {u" - 5", 0},  // no blank between sign and digits
      {u"0007", 7},
      {u"2147483647", std::numeric_limits<std::int32_t>::max()},
      {u"2147483648", std::numeric_limits<std::int32_t>::max()},
      {u"99999999999999999999999", std::numeric_limits<std::int32_t>::max()},
      {u"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {u"-2147483649", std::numeric_limits<std::int32_t>::min()},
      {u"-99999999999999999999999", std::numeric_limits<std::int32_t>::min()},
      {u"\uFF11", 0},  // full-width digit is no digit
  };
  for (const auto& c : cases) EXPECT_EQ(ParseDecimalLenient(c.text), c.expected) << Narrow(c.text);
}

struct StrictCase {
  std::u16string text;
  // Both bounds are inclusive: with max 126 the text "126" is accepted and "127" gives nullopt.
  std::int64_t min, max;
  std::optional<std::int64_t> expected;
};

TEST(ParseDecimalStrict, AcceptsOnlyWholeNumbersInRange) {
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  // The rows at the 64-bit limits demand overflow detection before the bounds are compared:
  // 9223372036854775808 is one above kMax and must not wrap to kMin, though with a minus sign it
  // is exactly kMin and valid.
  const StrictCase cases[] = {
      {u"126", 0, 126, 126},
      {u"127", 0, 126, std::nullopt},
      {u"-1", 0, 126, std::nullopt},
      {u" 5 ", 0, 126, 5},
      {u"+5", 0, 126, 5},
      {u"-5", -10, 10, -5},
      {u"", 0, 126, std::nullopt},
      {u"   ", 0, 126, std::nullopt},
      {u"+", 0, 126, std::nullopt},
      {u"12a", 0, 126, std::nullopt},
      {u"1 2", 0, 126, std::nullopt},
      {u"0x10", 0, 126, std::nullopt},
      {u"- 5", -10, 10, std::nullopt},
      {u"9223372036854775807", kMin, kMax, kMax},
      {u"9223372036854775808", kMin, kMax, std::nullopt},
      {u"-9223372036854775808", kMin, kMax, kMin},
      {u"-9223372036854775809", kMin, kMax, std::nullopt},
      {u"123456789012345678901234567890", kMin, kMax, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ParseDecimalStrict(c.text, c.min, c.max), c.expected) << Narrow(c.text);
}

TEST(FormatDecimal, WritesSignedValues) {
  EXPECT_EQ(FormatDecimal(0), u"0");
  EXPECT_EQ(FormatDecimal(-123), u"-123");
  // The minimum has no positive counterpart in 64 bits, so formatting by negating first would
  // overflow here.
  EXPECT_EQ(FormatDecimal(std::numeric_limits<std::int64_t>::min()), u"-9223372036854775808");
}

struct HexCase {
  std::u16string text;
  std::optional<Bytes> expected;
};

TEST(HexToBytes, ValidatesStrictly) {
  // Empty text is valid and gives empty Bytes, which is a different result from the nullopt of
  // malformed text.
  const HexCase cases[] = {
      {u"", Bytes{}},
      {u"00", Bytes{0x00}},
      {u"0A1f", Bytes{0x0A, 0x1F}},
      {u"FFff00", Bytes{0xFF, 0xFF, 0x00}},
      {u"A", std::nullopt},             // odd length
      {u"ABC", std::nullopt},           // odd length
      {u"0G", std::nullopt},            // not a hex digit
      {u"0A 1F", std::nullopt},         // blank inside
      {u" 0A", std::nullopt},           // blank before (odd length)
      {u"0A  ", std::nullopt},          // blanks after
      {u"-1", std::nullopt},            // sign
      {u"0x0A", std::nullopt},          // prefix
      {u"\uFF10\uFF10", std::nullopt},  // full-width digits
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HexToBytes(c.text), c.expected) << Narrow(c.text);
    // The check and the conversion must agree on each row, so that text which passes the check
    // also converts.
    EXPECT_EQ(IsWellFormedHex(c.text), c.expected.has_value()) << Narrow(c.text);
  }
}

TEST(BytesToHex, WritesUpperCaseAndRoundTrips) {
  const Bytes bytes{0x00, 0x0A, 0x1F, 0xAB, 0xFF};
  EXPECT_EQ(BytesToHex(bytes), u"000A1FABFF");
  // The round trip is exact from bytes only; starting from text, "0a" would come back as "0A".
  EXPECT_EQ(HexToBytes(BytesToHex(bytes)), bytes);
  EXPECT_EQ(BytesToHex({}), u"");
}

TEST(Trim, RemovesBlanksAtBothEnds) {
  EXPECT_EQ(Trim(u" \t\r\n a b \n"), u"a b");
  EXPECT_EQ(Trim(u"   "), u"");
  EXPECT_EQ(Trim(u""), u"");
}

TEST(Quoted, QuotesAShortValueWholeAndALongOneByItsStartAndLength) {
  EXPECT_EQ(Quoted(u"0102"), u"'0102'");
  EXPECT_EQ(Quoted(u""), u"''");
  const std::u16string longest(kQuotedLength, u'A');
  EXPECT_EQ(Quoted(longest), u"'" + longest + u"'");
  // One character over the limit: the B is dropped, and the 81 counts the whole text, not the 80
  // characters kept.
  EXPECT_EQ(Quoted(longest + u"B"), u"'" + longest + u"...' (81 characters)");
  EXPECT_EQ(Quoted(std::u16string(10000, u'A')), u"'" + longest + u"...' (10000 characters)");
}

TEST(Utf8, ConvertsBothWaysAndRepairsBadInput) {
  // U+1F600 is a surrogate pair in UTF-16 and four bytes in UTF-8, so the round trip also covers
  // joining and splitting pairs.
  const std::u16string text = u"Grüße \u20AC \U0001F600";
  EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
  EXPECT_EQ(ToUtf8(u"\u00FC"), "\xC3\xBC");
  // The literal is split because a hex escape takes in all hex digits that follow, and b is one of
  // them.
  EXPECT_EQ(FromUtf8("a\xFF"
                     "b"),
            u"a\uFFFDb");                        // invalid byte
  // The two bytes left of a three-byte sequence give a single U+FFFD, not one for each byte.
  EXPECT_EQ(FromUtf8("a\xE2\x82"), u"a\uFFFD");  // truncated sequence
  EXPECT_EQ(ToUtf8(std::u16string(u"a") + char16_t(0xD800) + u"b"),
            "a\xEF\xBF\xBD"
            "b");  // lone surrogate
  EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace com
