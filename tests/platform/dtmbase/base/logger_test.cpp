// The logger: the file beside the module, the first configuration wins, an unwritable place means
// no log and never a failure; and the guard's texts for every kind of exception.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "com/module.h"
#include "com/text.h"
#include "dtm_fixture.h"
#include "dtmbase/exception_guard.h"
#include "support/scoped_environment.h"

namespace krn::test {
namespace {

namespace fs = std::filesystem;

// Returns the whole file as text. A file that cannot be opened gives an empty string and no error,
// so a check that some text is absent means something only beside one that finds another text.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Gives each test a directory of its own, named after the process and the test, so that parallel
// runs do not share a log. The logger is a singleton that keeps its first file, hence the reset on
// both sides. On the way out the DTMs go first, then the logger is reset, and only then is the
// directory removed.
class LoggerTest : public DtmTest {
 protected:
  void SetUp() override {
    DtmTest::SetUp();
    CLogger::Instance().ResetForTests();
    directory_ =
        fs::temp_directory_path() / ("krn-logger-" + std::to_string(getpid()) + "-" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(directory_);
    fs::create_directories(directory_);
  }
  void TearDown() override {
    DtmTest::TearDown();
    CLogger::Instance().ResetForTests();
    fs::remove_all(directory_);
  }
  fs::path directory_;
};

TEST_F(LoggerTest, TheConfigurationNamesLogTxtInTheModulesDirectory) {
  // Only the address of this variable matters: it lies in the module that contains this test,
  // which is the test executable itself, so the directory can be compared with that of
  // /proc/self/exe.
  static const char anchor = 0;
  const std::string directory = com::ModuleDirectoryOf(&anchor);
  // Appending an empty path adds the closing separator, so /a/bin becomes /a/bin/, the form that
  // ModuleDirectoryOf returns.
  EXPECT_EQ(fs::path(directory), fs::canonical("/proc/self/exe").parent_path() / "");
  EXPECT_EQ(LoggerConfigurationFor(directory), u"<Configuration outFile='" + com::FromUtf8(directory) +
                                                   u"log.txt' logLevel='LOG_LEVEL_LIBRARY_TRACE' />");
  // An empty directory stands for the current one and must not turn into the root path /log.txt.
  // The two cases below show that a missing slash is added and a present one is not doubled.
  EXPECT_EQ(JoinPath("", "log.txt"), "./log.txt");
  EXPECT_EQ(JoinPath("/a/b", "log.txt"), "/a/b/log.txt");
  EXPECT_EQ(JoinPath("/a/b/", "log.txt"), "/a/b/log.txt");
}

TEST_F(LoggerTest, ADtmWritesItsLogBesideTheGivenDirectoryWithTagLevelAndPlace) {
  // The directory has to be in the script before the object is created, because the logger is
  // configured during creation.
  TestCore::Script().loggerDirectory = directory_.string() + "/";
  auto dtm = ConfiguredDtm();
  ReleaseInstance(*dtm);  // logs "DTM is in zombie state"
  const std::string text = ReadFile(directory_ / "log.txt");
  EXPECT_NE(text.find("TestTag"), std::string::npos);
  EXPECT_NE(text.find("DTM is in zombie state"), std::string::npos);
  EXPECT_NE(text.find("[TRACE] TestTag: DTM is in zombie state"), std::string::npos);
  EXPECT_NE(text.find("dtm_base.cpp("), std::string::npos);
}

TEST_F(LoggerTest, TheFirstConfigurationThatOpensItsFileWinsAndTheFileIsAppended) {
  // The temporary stream is closed at the end of this statement, so the line is on disk before the
  // logger opens the same file.
  std::ofstream(directory_ / "log.txt") << "earlier line\n";
  EXPECT_TRUE(CLogger::Instance().Configure(LoggerConfigurationFor(directory_.string())));
  fs::create_directories(directory_ / "other");
  // The second directory exists and could hold a log, so the refusal comes from the first
  // configuration being in force and not from a failed open.
  EXPECT_FALSE(CLogger::Instance().Configure(LoggerConfigurationFor((directory_ / "other").string())));
  CLogger::Instance().Log(LOG_LEVEL_ERROR, u"tag", KRN_HERE, u"entry");
  // Searching backwards from position 0 can match only at the very start, so this asks whether the
  // file still begins with the earlier line.
  EXPECT_EQ(ReadFile(directory_ / "log.txt").rfind("earlier line\n", 0), 0u);
  EXPECT_NE(ReadFile(directory_ / "log.txt").find("entry"), std::string::npos);
  EXPECT_FALSE(fs::exists(directory_ / "other" / "log.txt"));
}

TEST_F(LoggerTest, AnUnwritableDirectoryMeansNoLogAndTheDtmWorksAsBefore) {
  // A plain file stands where a directory is needed, so log.txt cannot be created below it. Unlike
  // missing permissions, this also holds when the tests run as root.
  std::ofstream(directory_ / "not-a-directory") << "x";
  TestCore::Script().loggerDirectory = (directory_ / "not-a-directory").string();
  HRESULT hr = E_FAIL;
  auto dtm = CreateTestDtm(&hr);
  ASSERT_EQ(hr, S_OK);
  // The object was created outside the fixture's helpers, to see the result of the creation, and
  // is put on the fixture's list by hand.
  dtms_.push_back(dtm);
  StartNewInstance(*dtm, frame_.get());
  EXPECT_EQ(dtm->Core().GetState(), DtmState::Configured);
  EXPECT_FALSE(CLogger::Instance().IsConfigured());
  CLogger::Instance().Log(LOG_LEVEL_ERROR, u"tag", KRN_HERE, u"kept in memory only");
  EXPECT_TRUE(Logged(u"kept in memory only"));
  // A later configuration that can open its file still takes effect.
  EXPECT_TRUE(CLogger::Instance().Configure(LoggerConfigurationFor(directory_.string())));
}

TEST_F(LoggerTest, EntriesBelowTheConfiguredLevelStayOutOfTheFile) {
  ASSERT_TRUE(CLogger::Instance().Configure(u"<Configuration outFile='" +
                                            com::FromUtf8((directory_ / "log.txt").string()) +
                                            u"' logLevel='LOG_LEVEL_WARNING' />"));
  CLogger::Instance().Log(LOG_LEVEL_TRACE, u"tag", KRN_HERE, u"detail line");
  // An entry exactly at the configured level is written; only those below it are left out.
  CLogger::Instance().Log(LOG_LEVEL_WARNING, u"tag", KRN_HERE, u"warning line");
  const std::string text = ReadFile(directory_ / "log.txt");
  EXPECT_EQ(text.find("detail line"), std::string::npos);
  EXPECT_NE(text.find("warning line"), std::string::npos);
}

// Counts line ends, which equals the number of entries as long as an entry takes exactly one line;
// the arithmetic of the next test depends on that.
std::size_t LinesIn(const fs::path& path) {
  const std::string text = ReadFile(path);
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST_F(LoggerTest, AFullFileBecomesTheOneOlderFileAndANewOneBegins) {
  const fs::path file = directory_ / "log.txt";
  ASSERT_TRUE(CLogger::Instance().Configure(LoggerConfigurationFor(directory_.string())));
  // A small limit makes 200 short entries fill the file. The size may pass it by one line, since
  // the older file has at least 1000 bytes and both stay under 1200.
  CLogger::Instance().SetSizeLimit(1000);
  for (int k = 0; k < 200; ++k)
    CLogger::Instance().Log(LOG_LEVEL_ERROR, u"tag", KRN_HERE, u"entry " + com::FormatDecimal(k));
  // Every file stays below the limit plus one line; only one older file is kept.
  EXPECT_LT(fs::file_size(file), 1200u);
  EXPECT_GE(fs::file_size(directory_ / "log.txt.1"), 1000u);
  EXPECT_LT(fs::file_size(directory_ / "log.txt.1"), 1200u);
  EXPECT_FALSE(fs::exists(directory_ / "log.txt.2"));
  // The newest entries are in the file, the ones just before them in the older file, none lost between.
  const std::string current = ReadFile(file);
  // The text after the number is part of the search, because "entry 19" alone would also match
  // "entry 190".
  EXPECT_NE(current.find("entry 199 at "), std::string::npos);
  const std::size_t older = LinesIn(directory_ / "log.txt.1");
  // The entries are numbered 0 to 199, so line counts give the first number in each file. With 5
  // lines in the current file and 8 in the older one, the current file must begin with entry 195
  // and the older one with entry 187; a gap or a repeated entry would break this.
  const std::size_t firstCurrent = 200 - LinesIn(file);
  EXPECT_NE(current.find("entry " + std::to_string(firstCurrent) + " at "), std::string::npos);
  EXPECT_NE(ReadFile(directory_ / "log.txt.1").find("entry " + std::to_string(firstCurrent - older) + " at "),
            std::string::npos);
}

TEST_F(LoggerTest, AFileRenamedByAnotherWriterIsFollowedToTheNewFile) {
  const fs::path file = directory_ / "log.txt";
  ASSERT_TRUE(CLogger::Instance().Configure(LoggerConfigurationFor(directory_.string())));
  CLogger::Instance().Log(LOG_LEVEL_ERROR, u"tag", KRN_HERE, u"before");
  fs::rename(file, directory_ / "log.txt.1");  // as another library's logger does when the file is full
  // A renamed file stays open under its new name, so simply writing on would put this line into
  // log.txt.1. The logger has to notice that its path no longer leads to the file it holds and
  // open a new one.
  CLogger::Instance().Log(LOG_LEVEL_ERROR, u"tag", KRN_HERE, u"after");
  EXPECT_NE(ReadFile(file).find("after"), std::string::npos);
  EXPECT_EQ(ReadFile(directory_ / "log.txt.1").find("after"), std::string::npos);
}

TEST_F(LoggerTest, TheFileTheUserChoseTakesThePlaceOfEveryConfiguredOne) {
  const fs::path chosen = directory_ / "chosen.log";
  bool configured = false;
  {
    // The variable exists only during Configure. The entry is written after it is gone and still
    // reaches the chosen file, so the choice is read once and kept.
    const krn::test::ScopedEnvironment chosenFile("KRN_LOG_FILE", chosen.string());
    configured = CLogger::Instance().Configure(LoggerConfigurationFor(directory_.string()));
  }
  ASSERT_TRUE(configured);
  EXPECT_EQ(CLogger::Instance().OutFile(), chosen.string());
  CLogger::Instance().Log(LOG_LEVEL_ERROR, u"tag", KRN_HERE, u"entry");
  EXPECT_NE(ReadFile(chosen).find("entry"), std::string::npos);
  EXPECT_FALSE(fs::exists(directory_ / "log.txt"));
}

// LoggerConfigurationFor asks for LOG_LEVEL_LIBRARY_TRACE, but the level in the environment wins
// and becomes the threshold. As with the file, it is read while configuring and stays in force
// after the variable is gone.
TEST_F(LoggerTest, TheLevelTheHostChoseTakesThePlaceOfTheConfiguredOne) {
  const fs::path file = directory_ / "log.txt";
  bool configured = false;
  {
    const krn::test::ScopedEnvironment chosenLevel("KRN_LOG_LEVEL", "LOG_LEVEL_INFO");
    configured = CLogger::Instance().Configure(LoggerConfigurationFor(directory_.string()));
  }
  ASSERT_TRUE(configured);
  CLogger::Instance().Log(LOG_LEVEL_TRACE, u"tag", KRN_HERE, u"detail entry");
  CLogger::Instance().Log(LOG_LEVEL_INFO, u"tag", KRN_HERE, u"info entry");
  const std::string text = ReadFile(file);
  EXPECT_EQ(text.find("detail entry"), std::string::npos) << text;
  EXPECT_NE(text.find("[INFO] tag: info entry"), std::string::npos) << text;
}

// Neither a configuration without an output file nor text that is not XML counts as the first
// configuration, so a valid one could still follow.
TEST_F(LoggerTest, NotAConfigurationIsIgnored) {
  EXPECT_FALSE(CLogger::Instance().Configure(u"<Configuration logLevel='LOG_LEVEL_ERROR' />"));
  EXPECT_FALSE(CLogger::Instance().Configure(u"not xml"));
  EXPECT_FALSE(CLogger::Instance().IsConfigured());
}

// An exception type that is not derived from std::exception, so the guard can recognise it only
// through the adapter interface. The code is the largest 16-bit value: it must be printed as
// 65535, where a signed conversion would give -1.
class Adapter : public IBaseExceptionAdapter {
 public:
  std::string GetLocationText() const override { return "adapter.cpp(7)"; }
  std::uint16_t GetErrorCode() const override { return 65535; }
  std::u16string GetDescription() const override { return u"adapter detail"; }
};

// One kind of exception: the function that throws it, and the text and detail the guard must log
// for it.
struct GuardRow {
  const char* name;
  std::function<void()> raise;
  std::u16string text;
  std::u16string detail;
};

class GuardTexts : public ::testing::TestWithParam<GuardRow> {};

TEST_P(GuardTexts, EveryKindIsLoggedOnceAtErrorLevelAndAnsweredWithAFailure) {
  CLogger::Instance().ClearEntries();
  // The guard gets a null pointer in place of an object and must still log the exception and turn
  // it into a failure. S_OK is reached only if the row's function does not throw, and then the
  // first check fails.
  const HRESULT hr = GuardEntry(nullptr, KRN_HERE, [&]() -> HRESULT {
    GetParam().raise();
    return S_OK;
  });
  EXPECT_TRUE(FAILED(hr));
  const auto entries = CLogger::Instance().Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].level, LOG_LEVEL_ERROR);
  EXPECT_EQ(entries[0].text, GetParam().text);
  EXPECT_EQ(entries[0].detail, GetParam().detail);
  EXPECT_FALSE(entries[0].where.file.empty());
}

// A function of its own, so that the exception names it (in a lambda it would name "operator()").
[[noreturn]] void RaiseBaseException() {
  THROW_BASE_EXCEPTION(ERR_STATE_MACHINE, u"why");
}

// The rows run from the known kinds to the unknown. The parts of a COM error are joined with
// semicolons, a thrown text is itself the message with no detail, and an int, which carries no
// information the guard can read, gets the general text.
INSTANTIATE_TEST_SUITE_P(
    Kinds, GuardTexts,
    ::testing::Values(
        GuardRow{"BaseException", RaiseBaseException, BaseErrorText(ERR_STATE_MACHINE), u"why"},
        GuardRow{"ComError",
                 [] {
                   throw ComError{E_POINTER, u"desc", u"msg", u"src"};
                 },
                 u"COM exception", u"desc; msg; src"},
        GuardRow{"ThrownText", [] { throw std::u16string(u"thrown text"); }, u"thrown text", u""},
        GuardRow{"StandardException", [] { throw std::runtime_error("x"); }, u"C++ Exception", u"x"},
        GuardRow{"Adapter", [] { throw Adapter(); }, u"IBaseExceptionAdapter Exception, ErrorCode=65535",
                 u"adapter detail"},
        GuardRow{"Anything", [] { throw 42; }, u"Unhandled Exception", u""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace krn::test
