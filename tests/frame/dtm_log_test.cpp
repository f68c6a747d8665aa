// What the frame reads back from the DTMs' log: the warnings and errors added while it watched, in the
// words a user reads.
#include "frame/host/dtm_log.h"

#include <gtest/gtest.h>

#include <fstream>

#include "frame_test_support.h"

namespace frame {
namespace {

TEST(DtmLogWatch, AnswersTheWarningsAndErrorsAddedSinceInTheirOwnWords) {
  TempDirectory dir;
  const std::string log = dir.File("log.txt");
  std::ofstream(log) << "2026-01-01 10:00:00.000 [ERROR] DTM1: before the watch at a.cpp(1) F\n";
  // The watch has to be made between the two writes: the error already in the file is the one it
  // must not report.
  const DtmLogWatch watch(log);
  // Append mode keeps the earlier line in place; opening without it would empty the file, which is
  // the next test's case.
  std::ofstream(log, std::ios::app)
      << "2026-01-01 10:00:01.000 [TRACE] DTM1: DTM is in zombie state at dtm_base.cpp(257) F\n"
      << "2026-01-01 10:00:02.000 [WARNING] DTM1: Stream pointer is not 0! at p.cpp(3) F\n"
      << "2026-01-01 10:00:03.000 [ERROR] DTM2: C++ Exception (bad value) at g.cpp(9) F\n"
      << "2026-01-01 10:00:04.000 [ERROR] : CDTMBase::_Load: ErrorCode=575 Device type not supported: "
         "Callback_VerifyDeviceType refused the stored device type at dtm_base_impl.cpp(86) Log\n";
  // The TRACE line is dropped, and the others lose time, level, DTM name and source position. The
  // last also loses its function, its ErrorCode and the detail after the second colon.
  EXPECT_EQ(watch.Problems(),
            (std::vector<std::string>{"Stream pointer is not 0!", "C++ Exception (bad value)",
                                      "Device type not supported"}));
}

TEST(DtmLogWatch, AFileBegunAnewIsReadFromItsStartAndAMissingOneGivesNothing) {
  TempDirectory dir;
  const std::string log = dir.File("log.txt");
  std::ofstream(log) << std::string(500, 'x') << "\n";
  const DtmLogWatch watch(log);
  // Opened without append, the file shrinks from over 500 bytes to one short line, so reading on
  // from the old end would find nothing.
  std::ofstream(log) << "2026-01-01 10:00:00.000 [ERROR] DTM1: after the rename at a.cpp(1) F\n";
  EXPECT_EQ(watch.Problems(), std::vector<std::string>{"after the rename"});
  EXPECT_TRUE(DtmLogWatch(dir.File("absent.txt")).Problems().empty());
}

}  // namespace
}  // namespace frame
