/*
 * Checks that a project turns into XML and back without loss, and that its file is replaced whole
 * or not at all. The first tests work on text alone: they compare the round trip and the exact
 * stored form, then feed in cut or faulty XML and look for the message that names the fault. The
 * later ones write into a fresh temporary directory and count its entries, so a leftover temporary
 * file shows up as one too many. One sample project, with a parent, its child and a separate
 * top-level DTM, serves both halves.
 */
#include "frame/host/project_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "frame_test_support.h"

namespace frame {
namespace {

// The fields are, in order, system tag, progId, tag, parent system tag, parent channel, bus
// address and data set. The child's tag and channel hold characters that are special in XML, and
// the last entry has an empty data set.
Project SampleProject() {
  Project project;
  ProjectEntry top{u"DTM1", u"QuillonDTM.DTMCore.1", u"Quillon", {}, {}, 0, {0x01, 0x00, 0xFF}};
  ProjectEntry child{u"DTM2", u"KRN40DTM.DTMCore.1", u"Pump & <valve>", u"DTM1", u"Channel 'A'", 17, {}};
  // The cast keeps the value modulo 256, so v = 37 gives 259 and is stored as 3. As 7 is odd, the
  // first 256 steps already produce each byte value once.
  for (int v = 0; v < 300; ++v) child.dataSet.push_back(static_cast<std::uint8_t>(v * 7));
  ProjectEntry second{u"DTM3", u"KRN40DTM.DTMCore.1", u"KRN40", {}, {}, 126, {}};
  // The list is flat with the parent ahead of its child; reading has to give back this same order,
  // because entries are compared by position.
  project.entries = {top, child, second};
  return project;
}

void ExpectSame(const Project& a, const Project& b) {
  // A fatal check, since the loop indexes both lists by the size of the first. It leaves only this
  // helper, not the calling test.
  ASSERT_EQ(a.entries.size(), b.entries.size());
  for (std::size_t k = 0; k < a.entries.size(); ++k) {
    const ProjectEntry& x = a.entries[k];
    const ProjectEntry& y = b.entries[k];
    EXPECT_EQ(x.systemTag, y.systemTag);
    EXPECT_EQ(x.progId, y.progId);
    EXPECT_EQ(x.tag, y.tag);
    EXPECT_EQ(x.parentSystemTag, y.parentSystemTag);
    EXPECT_EQ(x.parentChannel, y.parentChannel);
    EXPECT_EQ(x.busAddress, y.busAddress);
    EXPECT_EQ(x.dataSet, y.dataSet);
  }
}

TEST(ProjectFile, TreeWithDataSetsRoundTripsExactly) {
  const Project project = SampleProject();
  ExpectSame(ProjectFromXml(ProjectToXml(project), "sample"), project);
}

// The stored form, character for character: declaration, attribute order and escapes, base64 in lines
// of 76 with a line break before and after, an empty data set still written with an end tag, one
// line break after the root.
TEST(ProjectFile, IsWrittenExactlyInItsStoredForm) {
  // The bytes 01 00 FF become AQD/. The child's 300 bytes make 400 base64 characters: five lines
  // of 76 and one of 20, with no padding because 300 is divisible by 3. The apostrophes in the
  // channel name stay unescaped, as the attribute is in double quotes.
  const std::string expected =
      "<?xml version='1.0' encoding='UTF-8' ?><DtmFrameProject version=\"1\">"
      "<Dtm systemTag=\"DTM1\" progId=\"QuillonDTM.DTMCore.1\" tag=\"Quillon\" busAddress=\"0\">"
      "<DataSet size=\"3\">\nAQD/\n</DataSet>"
      "<Dtm systemTag=\"DTM2\" parentChannel=\"Channel 'A'\" progId=\"KRN40DTM.DTMCore.1\" "
      "tag=\"Pump &amp; &lt;valve&gt;\" busAddress=\"17\"><DataSet size=\"300\">\n"
      "AAcOFRwjKjE4P0ZNVFtiaXB3foWMk5qhqK+2vcTL0tng5+71/AMKERgfJi00O0JJUFdeZWxzeoGI\n"
      "j5adpKuyucDHztXc4+rx+P8GDRQbIikwNz5FTFNaYWhvdn2Ei5KZoKeutbzDytHY3+bt9PsCCRAX\n"
      "HiUsMzpBSE9WXWRrcnmAh46VnKOqsbi/xs3U2+Lp8Pf+BQwTGiEoLzY9REtSWWBnbnV8g4qRmJ+m\n"
      "rbS7wsnQ197l7PP6AQgPFh0kKzI5QEdOVVxjanF4f4aNlJuiqbC3vsXM09rh6O/2/QQLEhkgJy41\n"
      "PENKUVhfZm10e4KJkJeepayzusHIz9bd5Ovy+QAHDhUcIyoxOD9GTVRbYmlwd36FjJOaoaivtr3E\n"
      "y9LZ4Ofu9fwDChEYHyYt\n</DataSet></Dtm></Dtm>"
      "<Dtm systemTag=\"DTM3\" progId=\"KRN40DTM.DTMCore.1\" tag=\"KRN40\" busAddress=\"126\">"
      "<DataSet size=\"0\"></DataSet></Dtm></DtmFrameProject>\n";
  EXPECT_EQ(ProjectToXml(SampleProject()), expected);
}

TEST(ProjectFile, ChildrenAreNestedUnderTheirParent) {
  const std::string xml = ProjectToXml(SampleProject());
  const auto child = xml.find("systemTag=\"DTM2\"");
  EXPECT_LT(xml.find("systemTag=\"DTM1\""), child);
  EXPECT_LT(child, xml.find("</Dtm>"));  // DTM1 closes only after its child
}

TEST(ProjectFile, EveryTruncationIsRefusedWithAClearMessage) {
  const std::string xml = ProjectToXml(SampleProject());
  // The final line break is dropped first, because a text lacking only that is still complete XML.
  // With the cut kept below this length, each text tried lacks at least the last character of the
  // closing root tag.
  const std::string whole = xml.substr(0, xml.find_last_not_of('\n') + 1);
  // Cuts go up in steps of 7 from 0, the empty text, so they fall inside tags, attributes and
  // base64 alike.
  for (std::size_t cut = 0; cut < whole.size(); cut += 7) {
    try {
      ProjectFromXml(whole.substr(0, cut), "cut.xml");
      // This records a failure without leaving the loop, so one run reports each cut that was
      // wrongly accepted.
      ADD_FAILURE() << "accepted a file cut at " << cut;
    } catch (const ProjectFileError& e) {
      EXPECT_NE(std::string(e.what()).find("project file 'cut.xml' is not a valid project"),
                std::string::npos);
    }
  }
}

// The XML is an owning string because most cases are put together at run time; the name only
// labels a failure.
struct BadProject {
  const char* name;
  std::string xml;
  const char* message;  // part of the error
};

// The default data set is sound: AQID decodes to 01 02 03, which agrees with size 3. A case that
// breaks something else therefore cannot fail because of its data.
std::string WithOneDtm(const std::string& attributes,
                       const std::string& dataSet = "<DataSet size='3'>AQID</DataSet>") {
  return "<DtmFrameProject version='1'><Dtm " + attributes + ">" + dataSet + "</Dtm></DtmFrameProject>";
}

// A complete set of attributes, so a case built on it is refused for what it adds or changes.
constexpr char kGood[] = "systemTag='DTM1' progId='A.DTMCore.1' tag='A' busAddress='3'";

// A communication DTM with two devices below it, on the channels and at the addresses given.
std::string TwoChildren(const std::string& channel1, const std::string& address1, const std::string& channel2,
                        const std::string& address2) {
  // The channel is inserted without quotes, so callers pass them along: "'A'" gives
  // parentChannel='A'.
  auto child = [](const std::string& tag, const std::string& channel, const std::string& address) {
    return "<Dtm systemTag='" + tag + "' parentChannel=" + channel + " progId='K' tag='K' busAddress='" +
           address + "'><DataSet size='0'/></Dtm>";
  };
  return "<DtmFrameProject version='1'><Dtm systemTag='DTM1' progId='Q' tag='Q' busAddress='0'>"
         "<DataSet size='0'/>" +
         child("DTM2", channel1, address1) + child("DTM3", channel2, address2) + "</Dtm></DtmFrameProject>";
}

TEST(ProjectFile, DevicesBelowAChannelEachHaveTheirOwnAddress) {
  // Another address, or the same address on another channel, is sound; devices at the top share 0.
  EXPECT_EQ(ProjectFromXml(TwoChildren("'A'", "7", "'A'", "8"), "p.xml").entries.size(), 3u);
  // An address has to be unique only within one channel of a parent, so 7 under A and 7 under B
  // are both kept.
  EXPECT_EQ(ProjectFromXml(TwoChildren("'A'", "7", "'B'", "7"), "p.xml").entries.size(), 3u);
  EXPECT_EQ(ProjectFromXml(ProjectToXml(SampleProject()), "p.xml").entries.size(), 3u);
}

TEST(ProjectFile, MalformedProjectsAreRefusedNamingTheFault) {
  // Each case has one fault and expects a part of the message that identifies it. 127 is the first
  // address above the range, as the sample project uses 126 and is accepted. In the size case AQID
  // yields 3 bytes against a declared 4. The last case expects both devices, the channel and the
  // parent to be named.
  const BadProject cases[] = {
      {"not xml", "this is no project", "malformed or truncated XML"},
      {"other root", "<Project version='1'/>", "root element is not DtmFrameProject"},
      {"unknown version", "<DtmFrameProject version='9'/>", "unknown project version '9'"},
      {"no progId", WithOneDtm("systemTag='DTM1' tag='A' busAddress='3'"), "has no progId"},
      {"address too high", WithOneDtm("systemTag='DTM1' progId='A' tag='A' busAddress='127'"), "bus address"},
      {"address not a number", WithOneDtm("systemTag='DTM1' progId='A' tag='A' busAddress='x'"),
       "bus address"},
      {"parent channel at the top", WithOneDtm(std::string(kGood) + " parentChannel='C'"), "no parent"},
      {"no data set", WithOneDtm(kGood, ""), "exactly one DataSet"},
      {"bad base64", WithOneDtm(kGood, "<DataSet size='3'>AQI*</DataSet>"), "not valid base64"},
      {"size differs", WithOneDtm(kGood, "<DataSet size='4'>AQID</DataSet>"), "3 bytes where 4 were stored"},
      {"stray element", WithOneDtm(kGood, "<DataSet size='3'>AQID</DataSet><Extra/>"),
       "unknown element 'Extra'"},
      {"repeated system tag",
       "<DtmFrameProject version='1'><Dtm " + std::string(kGood) + "><DataSet size='0'/></Dtm><Dtm " + kGood +
           "><DataSet size='0'/></Dtm></DtmFrameProject>",
       "repeats the system tag 'DTM1'"},
      {"two devices at one address of a channel", TwoChildren("'Channel A'", "7", "'Channel A'", "7"),
       "('DTM3') has bus address 7, which 'DTM2' has already under the same channel 'Channel A' of 'DTM1'"},
  };
  for (const BadProject& c : cases) {
    try {
      ProjectFromXml(c.xml, "bad.xml");
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const ProjectFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

// The path is made from the directory, so the directory must be declared first. Each test gets its
// own fixture object and with it an empty directory, which the entry counts rely on.
class ProjectFileOnDisk : public ::testing::Test {
 protected:
  TempDirectory dir_;
  std::string path_ = dir_.File("project.xml");
};

TEST_F(ProjectFileOnDisk, WriteThenReadGivesTheProjectAndLeavesNoTemporaryFile) {
  WriteProjectFile(path_, SampleProject());
  ExpectSame(ReadProjectFile(path_), SampleProject());
  // One entry means that only the project itself is left in the directory.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Path()), {}), 1);
}

TEST_F(ProjectFileOnDisk, AFileThatIsMissingIsReportedByName) {
  // EXPECT_THROW looks only at the type, so the inner handler checks the text and then rethrows
  // for the outer check.
  EXPECT_THROW(
      {
        try {
          ReadProjectFile(dir_.File("absent.xml"));
        } catch (const ProjectFileError& e) {
          EXPECT_NE(std::string(e.what()).find("absent.xml"), std::string::npos);
          throw;
        }
      },
      ProjectFileError);
}

// A write that breaks off midway (the file-size limit stops it, as a full disk would) keeps the
// previous project whole and leaves no temporary file behind.
TEST_F(ProjectFileOnDisk, AWriteFailingMidwayKeepsThePreviousFile) {
  Project small;
  small.entries.push_back({u"DTM1", u"A.DTMCore.1", u"A", {}, {}, 1, {1, 2, 3}});
  WriteProjectFile(path_, small);
  const std::string before = ReadText(path_);

  Project large = SampleProject();
  // 65536 bytes become 87384 base64 characters, far beyond the 4096-byte limit, so the write
  // breaks off after it has begun.
  large.entries[1].dataSet.assign(std::size_t{64} * 1024, 0x5A);
  {
    // The limit holds for the whole process, so the block ends it right after the failing write,
    // before anything else has to write to a file.
    FileSizeLimit limit(4096);  // far below the large project, above the small one
    EXPECT_THROW(WriteProjectFile(path_, large), ProjectFileError);
  }
  EXPECT_EQ(ReadText(path_), before);
  ExpectSame(ReadProjectFile(path_), small);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Path()), {}), 1);
}

TEST_F(ProjectFileOnDisk, AnUnwritableTargetFailsAndKeepsWhatIsThere) {
  // A directory stands where the file should go: the rename over it fails.
  std::filesystem::create_directory(path_);
  // The file inside shows that the failed write leaves the directory's content alone.
  std::ofstream(path_ + "/keep.txt") << "kept";
  EXPECT_THROW(WriteProjectFile(path_, SampleProject()), ProjectFileError);
  EXPECT_EQ(ReadText(path_ + "/keep.txt"), "kept");
  EXPECT_THROW(WriteProjectFile(dir_.File("missing/project.xml"), SampleProject()), ProjectFileError);
  // The one entry is the directory standing at the project's path: neither a temporary file nor
  // the missing folder was created.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Path()), {}), 1);
}

// Saving through a symbolic link (even a chain, relative to the link's own folder) replaces the file it
// points to and keeps the link, also while that file does not exist yet.
TEST_F(ProjectFileOnDisk, AWriteThroughASymbolicLinkReplacesTheFileItPointsTo) {
  namespace fs = std::filesystem;
  fs::create_directories(dir_.File("real"));
  fs::create_directories(dir_.File("links"));
  // This target counts from the links folder. Taken from the folder of outer.xml instead, it would
  // lead out of the temporary directory.
  fs::create_symlink("../real/plant.xml", dir_.File("links/inner.xml"));
  fs::create_symlink("links/inner.xml", dir_.File("outer.xml"));
  // In the first round the chain ends at a file that does not exist yet; in the second that file
  // is there. The differing tags show that the second write really replaced the content.
  for (int round = 0; round < 2; ++round) {  // first the file is created, then replaced
    Project project = SampleProject();
    project.entries[0].tag = round ? u"second" : u"first";
    WriteProjectFile(dir_.File("outer.xml"), project);
    EXPECT_TRUE(fs::is_symlink(dir_.File("outer.xml")));
    EXPECT_TRUE(fs::is_symlink(dir_.File("links/inner.xml")));
    // symlink_status does not follow links, so this proves that plant.xml is itself a regular
    // file.
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(dir_.File("real/plant.xml"))));
    ExpectSame(ReadProjectFile(dir_.File("real/plant.xml")), project);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.File("real")), {}), 1);  // no temporary left
  }
}

TEST_F(ProjectFileOnDisk, AnUnwritablePlaceIsFoundBeforeAnyWork) {
  EXPECT_NO_THROW(CheckProjectWritable(path_));
  std::filesystem::create_directory(path_);
  // The same path passes while it is free and is refused once a directory stands there. The causes
  // differ, so the message must give the actual reason and not just a general refusal.
  for (const auto& [place, cause] : {std::pair{path_, std::string("it is a directory")},
                                     std::pair{dir_.File("missing/p.xml"), std::string("No such file")}}) {
    try {
      CheckProjectWritable(place);
      ADD_FAILURE() << place << " accepted";
    } catch (const ProjectFileError& e) {
      EXPECT_NE(std::string(e.what()).find(cause), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace frame
