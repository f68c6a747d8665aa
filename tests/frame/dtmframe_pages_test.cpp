// dtmframe pages: every code a device DTM answers, listed from the DTM's own module, and the help that
// leads a user there.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "dtmframe_streams.h"

namespace frame {
namespace {

// The codes of the listing's title lines: "read 3  ReadAIBasicSettings: reply 300".
std::set<int> ListedCodes(const std::string& listing, const std::string& kind) {
  std::set<int> codes;
  const std::regex title("(^|\n)" + kind + " ([0-9]+)[ :]");
  for (auto it = std::sregex_iterator(listing.begin(), listing.end(), title); it != std::sregex_iterator();
       ++it)
    codes.insert(std::stoi((*it)[2]));
  return codes;
}

// Runs one request per code side by side; answers each code's output (both streams).
std::map<int, std::string> RequestEach(const TempDirectory& dir, const std::string& kind,
                                       const std::set<int>& codes) {
  std::string script = "cd '" + dir.Path() + "' && for c in";
  for (const int code : codes) script += " " + std::to_string(code);
  script += "; do '" DTMFRAME_PROGRAM "' request KRN40DTM.DTMCore.1 " + kind + " $c > " + kind +
            "$c.txt 2>&1 & done; wait";
  RunShell(script);
  std::map<int, std::string> outputs;
  for (const int code : codes) outputs[code] = ReadText(dir.File(kind + std::to_string(code) + ".txt"));
  return outputs;
}

TEST(DtmframePages, EveryListedCodeIsAnsweredAndTheNextIsNot) {
  const SeparateStreams run = RunDtmframeApart("pages KRN40DTM.DTMCore.1");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::set<int> reads = ListedCodes(run.out, "read"), writes = ListedCodes(run.out, "write");
  ASSERT_GT(reads.size(), 3u) << run.out;
  ASSERT_GT(writes.size(), 1u) << run.out;
  for (const int fixed : {90, 91}) EXPECT_TRUE(reads.contains(fixed)) << fixed;
  EXPECT_TRUE(writes.contains(92));
  // What a value is, where it goes, and what answers.
  for (const char* line :
       {"read 3  ReadAIBasicSettings: reply 300\n",
        "  Attribute1 the block: its slot from 1 to 3 in decimal, leading zeros and blanks before or after "
        "it "
        "allowed (None or blank: slot 1; any other text is refused)\n",
        "  AITarget  slot of Attribute1 index 21, 1 byte\n", "write 1  WriteTag: reply 0 (empty)\n",
        "  Attribute1 -> slot 1 index 118, 32 bytes; None is not written\n",
        "  Attribute1 -> TargetDI1, 1 byte\n", "upload  reply 9100",
        // The AI mode page reaches AI, AO and DO blocks, whose target modes differ in length.
        "  Attribute1 -> slot of Attribute3 index 26, 5 bytes in slots 1 to 3, no length known to the DTM "
        "(not "
        "on the simulated device) in slots 4 and 5, 2 bytes in slots 6 to 8\n"})
    EXPECT_TRUE(Contains(run.out, line)) << line << "\n" << run.out;

  TempDirectory dir;
  std::set<int> pageReads(reads);
  pageReads.erase(90);
  pageReads.erase(91);
  const int unlisted = *pageReads.rbegin() + 1;
  pageReads.insert(unlisted);
  for (const auto& [code, output] : RequestEach(dir, "read", pageReads)) {
    const std::string reply = "reply " + std::to_string(code * 100) + ": <ViewData>";
    EXPECT_EQ(Contains(output, reply), code != unlisted) << "read " << code << "\n" << output;
  }
  EXPECT_TRUE(Contains(ReadText(dir.File("read" + std::to_string(unlisted) + ".txt")),
                       "answers read code " + std::to_string(unlisted)));
  std::set<int> pageWrites(writes);
  pageWrites.erase(92);
  const int unlistedWrite = *pageWrites.rbegin() + 1;
  pageWrites.insert(unlistedWrite);
  for (const auto& [code, output] : RequestEach(dir, "write", pageWrites))
    EXPECT_EQ(Contains(output, "No page serves write code " + std::to_string(code)), code == unlistedWrite)
        << "write " << code << "\n"
        << output;
}

TEST(DtmframePages, ACommunicationDtmHasNoPagesAndTheHelpLeadsToThem) {
  const SeparateStreams quillon = RunDtmframeApart("pages QuillonDTM.DTMCore.1");
  EXPECT_EQ(quillon.exitCode, 2);
  EXPECT_TRUE(Contains(quillon.err, "QuillonDTM.DTMCore.1 is a communication DTM: it has no pages"))
      << quillon.err;
  EXPECT_EQ(RunDtmframeApart("pages NoSuch.DTM.1").exitCode, 2);
  const SeparateStreams request = RunDtmframeApart("request --help");
  EXPECT_TRUE(Contains(request.out, "'dtmframe pages <ProgID>'")) << request.out;
  // --timeout says it bounds a whole transfer.
  const SeparateStreams upload = RunDtmframeApart("upload --help");
  EXPECT_TRUE(Contains(upload.out, "It bounds a whole upload or download, not one access")) << upload.out;
}

}  // namespace
}  // namespace frame
