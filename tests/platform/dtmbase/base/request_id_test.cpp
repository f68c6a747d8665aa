// The name a control gives its request, and the reply that carries it back.
#include "dtmbase/request_id.h"

#include <gtest/gtest.h>

namespace {

TEST(RequestId, TheNameGoesOnTheRootViewDataAndIsReadFromThereOnly) {
  const std::u16string page = u"<ViewData><ControlData tag=\"AIDamping\" value=\"40400000\"/></ViewData>";
  const std::u16string named = WithRequestId(page, u"17");
  EXPECT_EQ(RequestIdOf(named), u"17");
  EXPECT_EQ(WithRequestId(named, u"18"), WithRequestId(page, u"18"));  // a name is replaced, not doubled
  EXPECT_NE(named.find(u"tag=\"AIDamping\" value=\"40400000\""), std::u16string::npos);
  EXPECT_EQ(RequestIdOf(page), u"");
  EXPECT_EQ(RequestIdOf(u"<ViewData><ControlData requestId=\"17\"/></ViewData>"), u"");
  EXPECT_EQ(RequestIdOf(u"<Other requestId=\"17\"/>"), u"");
  // What is no ViewData document takes no name.
  for (const std::u16string& other : {std::u16string(), std::u16string(u"<DTMInfo state='Online' />"),
                                      std::u16string(u"<ViewData><ControlData")}) {
    EXPECT_EQ(WithRequestId(other, u"17"), u"");
    EXPECT_EQ(RequestIdOf(other), u"");
  }
}

}  // namespace
