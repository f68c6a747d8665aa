// The errorCode of a DP-V1 answer in words: the device's reason where the code names one.
#include "fdt/dpv1/dpv1_error.h"

#include <gtest/gtest.h>

#include "com/text.h"

namespace {

TEST(Dpv1ErrorCode, TheDeviceReasonIsNamedWhereTheCodeHasOne) {
  const struct {
    const char16_t* errorCode;
    const char16_t* described;
  } cases[] = {
      {u"80B100", u"DP-V1 error 0xB1 (write length error)"},
      {u"80b700", u"DP-V1 error 0xB7 (invalid range)"},
      {u"80A000", u"DP-V1 error 0xA0 (read error)"},
      {u"80C312", u"DP-V1 error 0xC3 (resource unavailable)"},
      {u"80F000", u"DP-V1 error 0xF0"},  // user-specific: the number only
      {u"000100", u""},                  // not the DP-V1 decode
      {u"80B1", u""},
      {u"80B10000", u""},
      {u"80XY00", u""},
      {u"", u""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fdt::dpv1::DescribeErrorCode(c.errorCode), c.described) << Narrow(c.errorCode);
}

}  // namespace
