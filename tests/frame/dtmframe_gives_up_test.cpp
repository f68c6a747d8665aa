// dtmframe giving up on a device DTM whose transfer has not ended within --timeout: it lets the DTM
// go while the transfer still runs on the slow PA segment, says so, exits 1 and leaves the project as
// it was; the DTM's worker ends quietly behind it. Every device, upload and download.
#include <gtest/gtest.h>

#include "dtmframe_streams.h"
#include "frame_test_support.h"

namespace frame {
namespace {

TEST(DtmframeGivesUp, ATransferNotEndedWithinTheTimeoutFailsAndLeavesTheProjectAsItWas) {
  for (const char* progId : {"KRN40DTM.DTMCore.1", "KSM50PDTM.DTMCore.1", "KSM51PDTM.DTMCore.1",
                             "KRG60PDTM.DTMCore.1", "KHX70PPDTM.DTMCore.1"}) {
    TempDirectory dir;
    const std::string project = dir.File("p.xml");
    const ProgramRun created =
        RunDtmframe("project new '" + project + "' QuillonDTM.DTMCore.1 " + std::string(progId));
    ASSERT_EQ(created.exitCode, 0) << created.out;
    const std::string stored = ReadText(project);
    for (const std::string work : {"upload", "download"}) {
      SCOPED_TRACE(std::string(progId) + " " + work);
      // A single exchange on a 31.25 kbit/s segment takes longer than a millisecond.
      const SeparateStreams run =
          RunDtmframeApart("--timeout 1 --quiet --log '" + dir.File("log.txt") + "' " + work +
                           " 2 --segment pa --project '" + project + "'");
      EXPECT_EQ(run.exitCode, 1) << run.err;
      EXPECT_TRUE(Contains(run.err, "no end of the " + work + " within 1 ms")) << run.err;
      EXPECT_FALSE(Contains(run.err, "terminate")) << run.err;
      EXPECT_EQ(ReadText(project), stored) << "the project changed";
    }
  }
}

// The same at the top of a project, on dtmframe's own channel: the DTM let go mid-work ends before the
// frame's bus goes, whatever the moment it is given up at (a sanitizer build reports any access to
// the bus after it went).
TEST(DtmframeGivesUp, ADeviceOnTheFramesOwnChannelEndsBeforeTheBusGoes) {
  for (const char* progId : {"KRN40DTM.DTMCore.1", "KSM50PDTM.DTMCore.1", "KSM51PDTM.DTMCore.1",
                             "KRG60PDTM.DTMCore.1", "KHX70PPDTM.DTMCore.1"}) {
    TempDirectory dir;
    const std::string project = dir.File("p.xml");
    const ProgramRun created = RunDtmframe("project new '" + project + "' " + std::string(progId));
    ASSERT_EQ(created.exitCode, 0) << created.out;
    for (const std::string work : {"upload", "download"}) {
      for (const char* timeout : {"40", "170"}) {
        SCOPED_TRACE(std::string(progId) + " " + work + " --timeout " + timeout);
        const SeparateStreams run = RunDtmframeApart("--timeout " + std::string(timeout) + " --quiet " +
                                                     work + " 1 --segment pa --project '" + project + "'");
        EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.err;
        EXPECT_FALSE(Contains(run.err, "Sanitizer")) << run.err;
        EXPECT_FALSE(Contains(run.err, "terminate")) << run.err;
      }
    }
  }
}

}  // namespace
}  // namespace frame
