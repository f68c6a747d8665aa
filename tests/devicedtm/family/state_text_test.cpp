#include "devicedtm/family/state_text.h"

#include <gtest/gtest.h>

namespace {

TEST(StateText, StaysDisconnectedOnceTheReleaseBeganUntilReset) {
  CStateText text;
  EXPECT_FALSE(text.IsConnected());
  EXPECT_EQ(text.Get(), u"");
  text.Reset();
  text.SetConnected();
  EXPECT_TRUE(text.IsConnected());
  text.BeginRelease();
  text.SetConnected();  // a transfer draining the queue finds the connection still open
  EXPECT_EQ(text.Get(), u"Disconnected");
  text.Reset();
  text.SetConnected();
  EXPECT_EQ(text.Get(), u"Connected");
}

}  // namespace
