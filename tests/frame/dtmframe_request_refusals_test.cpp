// A request the DTM's page cannot run as given changes nothing and fails the command: a block that
// names no slot of the page, a value beyond the attributes a write page takes, and a parameter-value
// read whose names name no parameter. A block typed with leading zeros or blanks names its slot.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dtmframe_streams.h"

namespace frame {
namespace {

// The reply line of a read, "reply 300: ...".
std::string ReplyLine(const std::string& out, const std::string& code) {
  const std::size_t at = out.find("reply " + code + "00: ");
  return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
}

// Write 4 (the AI fail-safe of the block Attribute3 names, slots 1 to 3) on a project's KRN40.
TEST(DtmframeRequestRefusals, ABlockNamesItsSlotOrTheWriteIsRefusedWithNothingWritten) {
  const struct {
    const char* block;
    const char* slot;  // the slot written; nullptr: refused
  } cases[] = {{"2", "2"},     {"02", "2"},    {"' 2'", "2"},  {"'3 '", "3"},  {"None", "1"},
               {"9", nullptr}, {"0", nullptr}, {"x", nullptr}, {"-2", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block);
    TempDirectory dir;
    const std::string file = dir.File("blk.xml");
    ASSERT_EQ(RunDtmframe("project new " + file + " QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1").exitCode, 0);
    const SeparateStreams run =
        RunDtmframeApart("--quiet --project " + file + " request 2 write 4 01 11223344 " + c.block);
    const std::string devices = file + ".bus";
    if (!c.slot) {
      EXPECT_EQ(run.exitCode, 1) << run.err;
      EXPECT_TRUE(Contains(run.err, "names no block: it takes slots 1 to 3 (None: slot 1); nothing written"))
          << run.err;
      EXPECT_TRUE(Contains(run.err, "refused: invalid argument")) << run.err;
      EXPECT_FALSE(std::filesystem::exists(devices));
      continue;
    }
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string kept = ReadText(devices);
    EXPECT_TRUE(
        Contains(kept, std::string("<Value slot=\"") + c.slot + "\" index=\"34\" bytes=\"11223344\"/>"))
        << kept;
    EXPECT_EQ(Count(kept, "bytes=\"11223344\""), 1u) << kept;
  }
}

// Read 5 (the AI fail-safe of the block Attribute1 names) answers that block, or is refused.
TEST(DtmframeRequestRefusals, AReadOfABlockAnswersThatBlockOrIsRefused) {
  TempDirectory dir;
  const std::string file = dir.File("blk.xml");
  ASSERT_EQ(RunDtmframe("project new " + file + " QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1").exitCode, 0);
  // Block 2 differs from block 1 once its fail-safe value is written.
  ASSERT_EQ(RunDtmframe("--project " + file + " request 2 write 4 01 11223344 2").exitCode, 0);
  const std::string block1 = ReplyLine(RunDtmframe("--project " + file + " request 2 read 5 1").out, "5");
  const std::string block2 = ReplyLine(RunDtmframe("--project " + file + " request 2 read 5 2").out, "5");
  ASSERT_FALSE(block2.empty());
  ASSERT_NE(block1, block2);
  for (const char* named : {"02", "' 2'", "002"}) {
    const ProgramRun run = RunDtmframe("--project " + file + " request 2 read 5 " + named);
    EXPECT_EQ(run.exitCode, 0) << named << "\n" << run.out;
    EXPECT_EQ(ReplyLine(run.out, "5"), block2) << named;
  }
  for (const char* none : {"9", "x"}) {
    const ProgramRun run = RunDtmframe("--project " + file + " request 2 read 5 " + none);
    EXPECT_EQ(run.exitCode, 1) << none << "\n" << run.out;
    EXPECT_TRUE(Contains(run.out, "names no block: it takes slots 1 to 3 (None: slot 1); nothing read"))
        << run.out;
    EXPECT_EQ(ReplyLine(run.out, "5"), "") << run.out;
  }
}

TEST(DtmframeRequestRefusals, ExtraValuesAndNamesThatMatchNothingAreRefused) {
  const std::string tag = "4B524E34302054414720313233202020202020202020202020202020202020FF";
  const struct {
    std::string arguments;
    std::string said;
  } cases[] = {
      {"KRN40DTM.DTMCore.1 write 1 " + tag + " ZZ ZZ",
       "WriteTag: the page takes Attribute1, the request gives Attribute3; nothing written"},
      {"KRN40DTM.DTMCore.1 write 1 " + tag + " None 00", "the request gives Attribute3; nothing written"},
      {"KSM50PDTM.DTMCore.1 read 41 x y",
       "Attribute1 'x' and Attribute2 'y' name no parameter of the device"},
      {"KSM51PDTM.DTMCore.1 read 41 x y",
       "Attribute1 'x' and Attribute2 'y' name no parameter of the device"},
      {"KRG60PDTM.DTMCore.1 read 41 x y",
       "Attribute1 'x' and Attribute2 'y' name no parameter of the device"},
      {"KHX70PPDTM.DTMCore.1 read 35 x y",
       "Attribute1 'x' and Attribute2 'y' name no parameter of the device"},
  };
  for (const auto& c : cases) {
    const SeparateStreams run = RunDtmframeApart("--quiet request " + c.arguments);
    EXPECT_EQ(run.exitCode, 1) << c.arguments << "\n" << run.err;
    EXPECT_TRUE(Contains(run.err, c.said)) << c.arguments << "\n" << run.err;
    EXPECT_FALSE(Contains(run.out, "nothing is saved without --project")) << c.arguments << "\n" << run.out;
  }
}

}  // namespace
}  // namespace frame
