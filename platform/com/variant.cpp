// The VARIANT subset: construction, text conversion.
#include "com/variant.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <limits>
#include <stdexcept>

#include "com/text.h"
#include "com/variant_layout.h"

namespace com {

namespace {

// Payload widths of the stored format. CY and DATE travel as their raw 64-bit patterns.
constexpr FixedLayout kLayouts[] = {
    {VT_I1, 1, PayloadKind::Signed},     {VT_UI1, 1, PayloadKind::Unsigned},
    {VT_I2, 2, PayloadKind::Signed},     {VT_BOOL, 2, PayloadKind::Signed},
    {VT_UI2, 2, PayloadKind::Unsigned},  {VT_I4, 4, PayloadKind::Signed},
    {VT_R4, 4, PayloadKind::Float},      {VT_ERROR, 4, PayloadKind::Signed},
    {VT_UI4, 4, PayloadKind::Unsigned},  {VT_INT, 4, PayloadKind::Signed},
    {VT_UINT, 4, PayloadKind::Unsigned}, {VT_R8, 8, PayloadKind::Double},
    {VT_CY, 8, PayloadKind::Signed},     {VT_DATE, 8, PayloadKind::Unsigned},
    {VT_I8, 8, PayloadKind::Signed},     {VT_UI8, 8, PayloadKind::Unsigned},
};

// Keeps only the bits of the type's width, sign- or zero-extended, so equal values compare equal.
std::int64_t Normalise(const FixedLayout& layout, std::int64_t value) {
  // Full-width values need no change, and the mask below would otherwise shift by 64, which is
  // undefined.
  if (layout.size == 8) return value;
  const unsigned bits = layout.size * 8u;
  const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
  std::uint64_t v = static_cast<std::uint64_t>(value) & mask;
  // Copies the sign bit upwards. For VT_I1 the value 255 is masked to 0xFF, has bit 7 set and
  // becomes -1; for VT_UI1 the value -1 becomes 255 and stays positive.
  if (layout.kind == PayloadKind::Signed && (v >> (bits - 1)) != 0) v |= ~mask;
  return static_cast<std::int64_t>(v);
}

// Without a precision std::to_chars writes the shortest digits that read back to the same T, so T
// must be the stored type: 0.1f gives "0.1" as a float but a long tail of digits as a double. The
// buffer is larger than any such text of a float or double, so the error code is not consulted.
template <class T>
std::u16string ShortestText(T value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::u16string(buffer, result.ptr);
}

// The trimmed text as ASCII for std::from_chars; nullopt when it holds anything else.
std::optional<std::string> AsciiOf(const std::u16string& text) {
  // std::from_chars does not skip blanks, so they have to go first.
  const std::u16string trimmed = Trim(text);
  std::string out;
  for (const char16_t c : trimmed) {
    if (c > 0x7F) return std::nullopt;
    out.push_back(static_cast<char>(c));
  }
  return out;
}

// Succeeds only if the number uses up the whole trimmed text and fits T: "12x", blank text and
// out-of-range values all give nullopt. std::from_chars takes no leading plus sign, and no minus
// sign for an unsigned T.
template <class T>
std::optional<T> FromChars(const std::u16string& text) {
  const auto ascii = AsciiOf(text);
  if (!ascii || ascii->empty()) return std::nullopt;
  T value{};
  const char* end = ascii->data() + ascii->size();
  const auto result = std::from_chars(ascii->data(), end, value);
  if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
  return value;
}

std::optional<std::int64_t> ParseInteger(const FixedLayout& layout, const std::u16string& text) {
  // Values above 2^63 - 1 lie outside the range of ParseDecimalStrict, so 64-bit unsigned types
  // are read as such and kept as their bit pattern: "18446744073709551615" is held as -1, which
  // ToText turns back.
  if (layout.kind == PayloadKind::Unsigned && layout.size == 8) {
    const auto v = FromChars<std::uint64_t>(text);
    return v ? std::optional<std::int64_t>(static_cast<std::int64_t>(*v)) : std::nullopt;
  }
  const unsigned bits = layout.size * 8u;
  std::int64_t min = 0, max = 0;
  // The range follows from the width: VT_I2 gives -32768..32767 and VT_UI2 gives 0..65535. The
  // unsigned shift below stays under 64 because the 64-bit case has already returned.
  if (layout.kind == PayloadKind::Signed) {
    max = bits == 64 ? std::numeric_limits<std::int64_t>::max() : (std::int64_t{1} << (bits - 1)) - 1;
    min = -max - 1;
  } else {
    max = (std::int64_t{1} << bits) - 1;
  }
  return ParseDecimalStrict(text, min, max);
}

// Accepts true and false in any ASCII case, or any 64-bit integer, where non-zero means true, so
// "-1" and "2" both count. The words passed to the lambda must be lower-case, since only the text
// is folded.
std::optional<bool> ParseBool(const std::u16string& text) {
  const std::u16string t = Trim(text);
  auto equalsIgnoringCase = [&t](std::u16string_view word) {
    return t.size() == word.size() &&
           std::equal(t.begin(), t.end(), word.begin(),
                      [](char16_t a, char16_t b) { return (a >= u'A' && a <= u'Z' ? a + 32 : a) == b; });
  };
  if (equalsIgnoringCase(u"true")) return true;
  if (equalsIgnoringCase(u"false")) return false;
  const auto number = ParseDecimalStrict(t, std::numeric_limits<std::int64_t>::min(),
                                         std::numeric_limits<std::int64_t>::max());
  return number ? std::optional<bool>(*number != 0) : std::nullopt;
}

}  // namespace

// An empty result is also how ToText and FromText recognise the types that are held as text.
std::optional<FixedLayout> FixedLayoutOf(std::uint16_t vt) {
  const auto* it = std::find_if(std::begin(kLayouts), std::end(kLayouts),
                                [vt](const FixedLayout& l) { return l.vt == vt; });
  return it != std::end(kLayouts) ? std::optional<FixedLayout>(*it) : std::nullopt;
}

Variant Variant::Bstr(std::optional<std::u16string> text) {
  Variant v;
  v.vt_ = VT_BSTR;
  v.text_ = std::move(text);
  return v;
}

// Types without a fixed layout and the two real types throw. A value too wide for the type is cut
// rather than refused: 300 as VT_UI1 becomes 44. FromText therefore checks the range before it
// calls this.
Variant Variant::Integer(VARTYPE vt, std::int64_t value) {
  const auto layout = FixedLayoutOf(vt);
  if (!layout || layout->kind == PayloadKind::Float || layout->kind == PayloadKind::Double)
    throw std::invalid_argument("Variant::Integer needs an integer type");
  Variant v;
  v.vt_ = vt;
  // operator== compares the raw field, so the stored pattern must be the same however the caller
  // wrote the value.
  v.integer_ = Normalise(*layout, value);
  return v;
}

Variant Variant::Bool(bool value) {
  return Integer(VT_BOOL, value ? -1 : 0);
}

Variant Variant::R4(float value) {
  Variant v;
  v.vt_ = VT_R4;
  // Widening a float to double is exact, so r4() gives back the same value.
  v.real_ = value;
  return v;
}

Variant Variant::R8(double value) {
  Variant v;
  v.vt_ = VT_R8;
  v.real_ = value;
  return v;
}

std::u16string Variant::ToText() const {
  // Handled before the signed case so that any non-zero payload prints as -1; Integer(VT_BOOL, 1)
  // would otherwise print "1".
  if (vt_ == VT_BOOL) return boolean() ? u"-1" : u"0";
  const auto layout = FixedLayoutOf(vt_);
  if (!layout) return text_.value_or(std::u16string());  // EMPTY, BSTR, or a type kept as its text
  switch (layout->kind) {
    case PayloadKind::Signed:
      return FormatDecimal(integer_);
    case PayloadKind::Unsigned: {
      // Read back as unsigned, so that a VT_UI8 held as -1 prints as 18446744073709551615.
      const std::string digits = std::to_string(static_cast<std::uint64_t>(integer_));
      return std::u16string(digits.begin(), digits.end());
    }
    case PayloadKind::Float:
      return ShortestText(r4());
    case PayloadKind::Double:
      return ShortestText(real_);
  }
  return {};
}

// The counterpart of ToText. A null BSTR does not survive the round trip: ToText gives an empty
// text for it, and that comes back here as an empty, non-null BSTR.
std::optional<Variant> Variant::FromText(VARTYPE vt, const std::u16string& text) {
  if (vt == VT_EMPTY) return text.empty() ? std::optional<Variant>(Variant()) : std::nullopt;
  if (vt == VT_BSTR) return Bstr(text);
  // Must come before the layout lookup: VT_BOOL has a signed layout too, and the integer parse
  // would refuse "true".
  if (vt == VT_BOOL) {
    const auto b = ParseBool(text);
    return b ? std::optional<Variant>(Bool(*b)) : std::nullopt;
  }
  const auto layout = FixedLayoutOf(vt);
  if (!layout) {
    // A type outside the subset keeps its text, so that a stored value survives a load and a save.
    Variant v;
    v.vt_ = vt;
    v.text_ = text;
    return v;
  }
  switch (layout->kind) {
    case PayloadKind::Float: {
      const auto f = FromChars<float>(text);
      return f ? std::optional<Variant>(R4(*f)) : std::nullopt;
    }
    case PayloadKind::Double: {
      const auto d = FromChars<double>(text);
      return d ? std::optional<Variant>(R8(*d)) : std::nullopt;
    }
    // ParseInteger has already held the value to the type's range, so the normalising in Integer
    // leaves it unchanged.
    default: {
      const auto i = ParseInteger(*layout, text);
      return i ? std::optional<Variant>(Integer(vt, *i)) : std::nullopt;
    }
  }
}

}  // namespace com
