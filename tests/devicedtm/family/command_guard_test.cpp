/*
 * Checks what RunGuarded does with an exception that leaves the work it runs: which log entry it
 * writes, and when it writes none. GuardCases supplies one throwing function for each kind of
 * exception with the text and detail expected in the log, and two tests run that same table, one
 * with a plain tag and one with a released DTM. The logger is shared by the whole process, so
 * entries are cleared before each run.
 */
#include "devicedtm/family/command_guard.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "dtmbase/logger.h"

namespace {

// Its code and description come back in the expected entry of the "adapter" case; 65535 is the
// largest value the 16-bit code can hold.
class Adapter : public IBaseExceptionAdapter {
 public:
  std::string GetLocationText() const override { return "adapter.cpp(7)"; }
  std::uint16_t GetErrorCode() const override { return 65535; }
  std::u16string GetDescription() const override { return u"adapter detail"; }
};

// The kind labels failures and also decides, in the released-DTM test, whether silence is
// expected, so renaming "base" or "COM" changes that test.
struct GuardCase {
  const char* kind;
  std::function<void()> raise;
  std::u16string text;
  std::u16string detail;
};

std::vector<GuardCase> GuardCases() {
  return {
      {"base", [] { THROW_BASE_EXCEPTION(ERR_FDT_COMMUNICATION, u"no answer"); },
       BaseErrorText(ERR_FDT_COMMUNICATION), u"no answer"},
      {"COM",
       [] {
         throw ComError{E_POINTER, u"desc", u"msg", u"src"};
       },
       u"COM exception", u"desc; msg; src"},
      {"text", [] { throw std::u16string(u"thrown text"); }, u"thrown text", u""},
      {"standard", [] { throw std::runtime_error("x"); }, u"C++ Exception", u"x"},
      {"adapter", [] { throw Adapter(); }, u"IBaseExceptionAdapter Exception, ErrorCode=65535",
       u"adapter detail"},
      {"other", [] { throw 7; }, u"Unhandled Exception", u""},
  };
}

TEST(CommandGuard, LogsEachKindOnceAtErrorLevelAndEndsNormally) {
  for (const GuardCase& c : GuardCases()) {
    CLogger::Instance().ClearEntries();
    // Stays false only if the exception cuts the body short; reaching the checks below shows that
    // it did not leave RunGuarded.
    bool after = false;
    RunGuarded(u"KRN40", KRN_HERE, [&] {
      c.raise();
      after = true;
    });
    EXPECT_FALSE(after);
    const auto entries = CLogger::Instance().Entries();
    ASSERT_EQ(entries.size(), 1u) << c.kind;
    EXPECT_EQ(entries[0].level, LOG_LEVEL_ERROR) << c.kind;
    EXPECT_EQ(entries[0].tag, u"KRN40") << c.kind;
    EXPECT_EQ(entries[0].text, c.text) << c.kind;
    EXPECT_EQ(entries[0].detail, c.detail) << c.kind;
  }
}

// Work of a DTM its frame has let go (a base part never made is as gone): a failed call to the frame
// or the channel is what the release cut short and stays quiet; any other exception is a fault of the
// work itself and is still logged.
TEST(CommandGuard, AfterTheLetGoOnlyTheFailedCallsOfTheDtmAreQuiet) {
  // No base part is ever made for this object, which already counts as terminated; the assertion
  // below confirms that precondition.
  CDTMBase released;
  ASSERT_TRUE(released.IsTerminated());
  for (const GuardCase& c : GuardCases()) {
    const bool quiet = std::string(c.kind) == "base" || std::string(c.kind) == "COM";
    CLogger::Instance().ClearEntries();
    RunGuarded(released, KRN_HERE, c.raise);
    const auto entries = CLogger::Instance().Entries();
    // An assertion rather than an expectation, because entries[0] is read next and must exist.
    ASSERT_EQ(entries.size(), quiet ? 0u : 1u) << c.kind;
    if (!quiet) {
      EXPECT_EQ(entries[0].text, c.text) << c.kind;
    }
  }
}

TEST(CommandGuard, ABodyThatRaisesNothingLogsNothing) {
  CLogger::Instance().ClearEntries();
  // Counting the runs catches a guard that skips its body or repeats it, which an empty log alone
  // would not show.
  int runs = 0;
  RunGuarded(u"KRN40", KRN_HERE, [&] { ++runs; });
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(CLogger::Instance().Entries().empty());
}

}  // namespace
