// The errorCode of a DP-V1 read or write answer in words: six hex digits, the error decode (0x80 for
// DP-V1), error code 1 (class in the high four bits, code in the low four) and error code 2, as a
// PROFIBUS device answers a request it refuses.
#pragma once

#include <string>
#include <string_view>

namespace fdt::dpv1 {

// "DP-V1 error 0xB1 (write length error)" for "80B100"; a code 1 outside the standard classes is
// named by its number only. Empty for a text that is not six hex digits with the DP-V1 decode.
std::u16string DescribeErrorCode(std::u16string_view errorCode);

}  // namespace fdt::dpv1
