// dtmframe request ends once the DTM has run what the request queued, not after a wait of its own, and
// shows every reply the request brought and none of those it asked for to learn that.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "dtmframe_streams.h"

namespace frame {
namespace {

// The shortest of three runs, each with its output checked.
std::chrono::milliseconds Shortest(const std::string& arguments) {
  auto shortest = std::chrono::milliseconds::max();
  for (int run = 0; run < 3; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const SeparateStreams done = RunDtmframeApart(arguments + " --quiet");
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(done.exitCode, 0) << arguments << "\n" << done.err;
    shortest = std::min(shortest, took);
  }
  return shortest;
}

TEST(DtmframeRequestEnd, APageReadTakesNoLongerThanAWholeUploadOfTheDevice) {
  // Both start, connect and release alike; the upload reads 120 parameters, the page 8. A fixed wait
  // of 300 ms after the answer made the read take about three times as long as the upload; the
  // margin is relative, as a slow build or a loaded machine stretches both.
  const auto upload = Shortest("upload KRN40DTM.DTMCore.1");
  const auto read = Shortest("request KRN40DTM.DTMCore.1 read 1");
  EXPECT_LT(read, 2 * upload) << "read " << read.count() << " ms, upload " << upload.count() << " ms";
}

TEST(DtmframeRequestEnd, EveryReplyOfTheRequestIsShownOnce) {
  struct Case {
    const char* arguments;
    std::size_t states, empty;  // "reply 0: <DTMInfo ..." and "reply 0: " with nothing after it
  };
  const Case cases[] = {
      {"request KRN40DTM.DTMCore.1 read 90", 1, 1},
      {"request KRN40DTM.DTMCore.1 read 1", 0, 0},
      {"request KRN40DTM.DTMCore.1 write 6 0000000000 00 1", 0, 1},
  };
  for (const Case& c : cases) {
    const SeparateStreams run = RunDtmframeApart(std::string(c.arguments) + " --quiet");
    EXPECT_EQ(run.exitCode, 0) << c.arguments << "\n" << run.err;
    EXPECT_EQ(Count(run.out, "reply 0: <DTMInfo"), c.states) << c.arguments << "\n" << run.out;
    EXPECT_EQ(Count(run.out, "reply 0: \n"), c.empty) << c.arguments << "\n" << run.out;
  }
  EXPECT_EQ(Count(RunDtmframeApart("request KRN40DTM.DTMCore.1 read 1").out, "reply 100: <ViewData>"), 1u);
}

}  // namespace
}  // namespace frame
