// The VARIANT subset the stored data set and the named items use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "com/hresult.h"

namespace com {

enum VARTYPE : std::uint16_t {
  VT_EMPTY = 0,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
};

// A tagged value. Integers of every width are kept as their 64-bit bit pattern; a BSTR is an
// optional text so that a null BSTR stays distinct from an empty one.
class Variant {
 public:
  Variant() = default;  // VT_EMPTY
  static Variant Bstr(std::optional<std::u16string> text);
  static Variant Integer(VARTYPE vt, std::int64_t value);  // I1..UI8, INT, UINT, ERROR, CY, DATE raw
  static Variant Bool(bool value);                         // VT_BOOL as VARIANT_BOOL (-1 / 0)
  static Variant R4(float value);
  static Variant R8(double value);

  VARTYPE vt() const { return vt_; }
  bool IsBstr() const { return vt_ == VT_BSTR; }
  // The BSTR payload; nullopt for a null BSTR or another type.
  const std::optional<std::u16string>& bstr() const { return text_; }
  std::int64_t integer() const { return integer_; }
  bool boolean() const { return integer_ != 0; }
  float r4() const { return static_cast<float>(real_); }
  double r8() const { return real_; }

  // The value as text (as VariantChangeType to BSTR would give it): integers in decimal,
  // BOOL as "True"/"False" is not needed; BOOL gives "-1" or "0", reals in shortest round-trip form.
  std::u16string ToText() const;
  // Converts text back to `vt`; nullopt when the text does not fit the type.
  static std::optional<Variant> FromText(VARTYPE vt, const std::u16string& text);

  bool operator==(const Variant&) const = default;

 private:
  VARTYPE vt_ = VT_EMPTY;
  std::optional<std::u16string> text_;
  std::int64_t integer_ = 0;
  double real_ = 0;
};

}  // namespace com
