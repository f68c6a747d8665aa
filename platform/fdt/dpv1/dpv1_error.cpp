/*
 * Turns the hex error code of a refused DP-V1 request into readable text: the code is decoded to
 * bytes, checked, and its second byte looked up in a fixed table.
 */
#include "fdt/dpv1/dpv1_error.h"

#include <cstdint>

#include "com/text.h"

namespace fdt::dpv1 {
namespace {

constexpr std::uint8_t kDpv1Decode = 0x80;

struct ErrorName {
  std::uint8_t code1;
  const char16_t* name;
};

// The application, access and resource classes; the rest is user-specific or reserved.
constexpr ErrorName kErrorNames[] = {
    {0xA0, u"read error"},
    {0xA1, u"write error"},
    {0xA2, u"module failure"},
    {0xA8, u"version conflict"},
    {0xA9, u"feature not supported"},
    {0xB0, u"invalid index"},
    {0xB1, u"write length error"},
    {0xB2, u"invalid slot"},
    {0xB3, u"type conflict"},
    {0xB4, u"invalid area"},
    {0xB5, u"state conflict"},
    {0xB6, u"access denied"},
    {0xB7, u"invalid range"},
    {0xB8, u"invalid parameter"},
    {0xB9, u"invalid type"},
    {0xC0, u"read constraint conflict"},
    {0xC1, u"write constraint conflict"},
    {0xC2, u"resource busy"},
    {0xC3, u"resource unavailable"},
};

}  // namespace

std::u16string DescribeErrorCode(std::u16string_view errorCode) {
  const auto bytes = com::HexToBytes(errorCode);
  // The size test must precede the indexing. A success code such as "000000" also ends here, since
  // its first byte is not the DP-V1 decode.
  if (!bytes || bytes->size() != 3 || (*bytes)[0] != kDpv1Decode) return {};
  const std::uint8_t code1 = (*bytes)[1];
  std::u16string text = u"DP-V1 error 0x" + com::BytesToHex({code1});
  // "80C200" finds "resource busy"; "80C800" matches no entry and keeps the bare number. The third
  // byte plays no part.
  for (const ErrorName& known : kErrorNames)
    if (known.code1 == code1) return text + u" (" + known.name + u")";
  return text;
}

}  // namespace fdt::dpv1
