// GUIDs (class ids, interface ids, FDT categories), parsed and formatted in the registry's form.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace com {

struct GUID {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::array<std::uint8_t, 8> data4{};

  auto operator<=>(const GUID&) const = default;
  bool operator==(const GUID&) const = default;

  // "{39E53A6C-E36F-4192-8B98-74708957E255}" or the same without braces; either case.
  static std::optional<GUID> Parse(std::u16string_view text);
  // A fresh random (version 4) GUID, as invoke ids and communication references use.
  static GUID New();

  std::u16string ToString(bool braces = true) const;  // upper case
  bool IsNull() const { return *this == GUID{}; }
};

inline constexpr GUID GUID_NULL{};

namespace detail {
constexpr std::uint32_t HexDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint32_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<std::uint32_t>(c - 'A' + 10);
  throw std::invalid_argument("bad GUID literal");
}
constexpr std::uint32_t HexField(std::string_view s, std::size_t pos, std::size_t len) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < len; ++i) v = v * 16 + HexDigit(s[pos + i]);
  return v;
}
}  // namespace detail

// A GUID written in source: MakeGuid("39E53A6C-E36F-4192-8B98-74708957E255"), braces optional.
constexpr GUID MakeGuid(std::string_view s) {
  if (!s.empty() && s.front() == '{') s = s.substr(1, s.size() - 2);
  if (s.size() != 36 || s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-')
    throw std::invalid_argument("bad GUID literal");
  GUID g;
  g.data1 = detail::HexField(s, 0, 8);
  g.data2 = static_cast<std::uint16_t>(detail::HexField(s, 9, 4));
  g.data3 = static_cast<std::uint16_t>(detail::HexField(s, 14, 4));
  g.data4[0] = static_cast<std::uint8_t>(detail::HexField(s, 19, 2));
  g.data4[1] = static_cast<std::uint8_t>(detail::HexField(s, 21, 2));
  for (std::size_t i = 0; i < 6; ++i)
    g.data4[2 + i] = static_cast<std::uint8_t>(detail::HexField(s, 24 + 2 * i, 2));
  return g;
}

}  // namespace com

using CLSID = com::GUID;
using IID = com::GUID;
