// The bus addresses dtmframe gives devices: counted ones stay from 3 to 125 and never take the
// master's own address, and a project the bus cannot hold is refused whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "com/text.h"
#include "fdt/dtm.h"
#include "frame/app/commands.h"
#include "frame/app/project_layout.h"
#include "frame/host/frame_host.h"
#include "frame/host/project_file.h"
#include "frame/host/registration.h"
#include "frame_test_support.h"

namespace frame {
namespace {

std::string ManyDevices(int count) {
  std::string arguments = "QuillonDTM.DTMCore.1";
  for (int n = 0; n < count; ++n) arguments += " KHX70PPDTM.DTMCore.1";
  return arguments;
}

TEST(BusAddressAssignment, CountedAddressesSkipTheGivenOnesAndTheMasters) {
  const struct {
    std::vector<std::optional<int>> given;
    int master;
    std::vector<int> expected;
  } cases[] = {
      {{std::nullopt, std::nullopt}, 2, {3, 4}},
      {{std::nullopt, std::nullopt}, 3, {4, 5}},
      {{5, std::nullopt, std::nullopt}, 4, {5, 3, 6}},
      {{std::nullopt, 125}, 2, {3, 125}},
  };
  for (const auto& c : cases) EXPECT_EQ(AssignBusAddresses(c.given, c.master), c.expected);
  // The last free address is 125; past it nothing is counted.
  std::vector<std::optional<int>> full(123);
  EXPECT_EQ(AssignBusAddresses(full, 2).back(), 125);
  full.emplace_back();
  EXPECT_THROW(AssignBusAddresses(full, 2), UsageError);
  EXPECT_THROW(AssignBusAddresses({7, 2}, 2), UsageError);
}

TEST(DtmframeBusAddress, ANewProjectHoldsOnlyAddressesItsBusHasAndShowOpensIt) {
  TempDirectory dir;
  // 123 devices fill 3 to 125.
  const std::string full = dir.File("full.xml");
  const ProgramRun created = RunDtmframe("--quiet project new " + full + " " + ManyDevices(123));
  ASSERT_EQ(created.exitCode, 0) << created.out;
  EXPECT_TRUE(Has(created.out, "DTM124 (KHX70PPDTM.DTMCore.1), tag 'KHX70-PP', under DTM1")) << created.out;
  EXPECT_TRUE(Has(created.out, "bus address 125\n")) << created.out;
  const ProgramRun shown = RunDtmframe("project show " + full);
  EXPECT_EQ(shown.exitCode, 0) << shown.out;
  EXPECT_TRUE(Has(shown.out, "bus address 3,")) << shown.out;
  EXPECT_TRUE(Has(shown.out, "bus address 125,")) << shown.out;
  // One more finds no address: refused, and nothing is written.
  const std::string over = dir.File("over.xml");
  const ProgramRun refused = RunDtmframe("--quiet project new " + over + " " + ManyDevices(124));
  EXPECT_EQ(refused.exitCode, 2) << refused.out;
  EXPECT_TRUE(Has(refused.out, "no free bus address from 3 to 125 is left for device 124")) << refused.out;
  EXPECT_FALSE(Has(refused.out, "saved")) << refused.out;
  EXPECT_FALSE(Has(refused.out, "created")) << refused.out;  // nothing of a refused project is kept
  EXPECT_FALSE(std::filesystem::exists(over));
}

TEST(DtmframeBusAddress, TheMastersOwnAddressIsRefusedForADevice) {
  TempDirectory dir;
  const std::string file = dir.File("plant.xml");
  const ProgramRun given =
      RunDtmframe("project new " + file + " QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1@2 KSM50PDTM.DTMCore.1");
  EXPECT_EQ(given.exitCode, 2) << given.out;
  EXPECT_TRUE(Has(given.out, "bus address 2 is the master's own")) << given.out;
  EXPECT_FALSE(Has(given.out, "created")) << given.out;
  EXPECT_FALSE(std::filesystem::exists(file));
  const ProgramRun online = RunDtmframe("request KRN40DTM.DTMCore.1 --address 2 read 90 --trace");
  EXPECT_EQ(online.exitCode, 2) << online.out;
  EXPECT_TRUE(Has(online.out, "--address 2 is the master's own bus address")) << online.out;
  EXPECT_FALSE(Has(online.out, "trace:")) << online.out;
}

// A project a refusal must leave as it was: the file unchanged, no simulated devices kept.
void ExpectRefusedUnchanged(const std::string& file, const std::string& said) {
  const std::string before = ReadText(file);
  for (const std::string& command :
       {"project show '" + file + "'", "request --project '" + file + "' 2 read 1",
        "upload --project '" + file + "' 2"}) {
    const ProgramRun run = RunDtmframe(command);
    EXPECT_EQ(run.exitCode, 1) << command << "\n" << run.out;
    EXPECT_TRUE(Has(run.out, "project file '" + file + "' is refused: " + said)) << command << "\n"
                                                                                 << run.out;
    EXPECT_FALSE(Has(run.out, "trace:")) << run.out;
  }
  EXPECT_EQ(ReadText(file), before);
  EXPECT_FALSE(std::filesystem::exists(file + ".bus"));
}

TEST(DtmframeBusAddress, AnAddressEditedIntoTheFileAloneIsRefusedNamingBoth) {
  for (const char* edited : {"0", "2", "9", "126"}) {
    SCOPED_TRACE(edited);
    TempDirectory dir;
    const std::string file = dir.File("plant.xml");
    ASSERT_EQ(RunDtmframe("project new " + file + " QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1@7").exitCode, 0);
    const std::string text = ReadText(file);
    std::ofstream(file) << std::regex_replace(text, std::regex("busAddress=\"7\""),
                                              "busAddress=\"" + std::string(edited) + "\"");
    ExpectRefusedUnchanged(file, "DTM2 has busAddress='" + std::string(edited) +
                                     "' in the file but bus address 7 in its data set");
  }
}

// Imports QuillonDTM's master address (QuillonAdd) alone.
void SetMasterAddress(DtmInstance& master, const std::u16string& address) {
  const std::u16string document =
      u"<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
      u"<DtmDevice><ExportedVariables><fdt:DtmVariables name='ExportedVariables'>"
      u"<fdt:DtmVariable name='QuillonAdd'><fdt:Value readAccess='1' writeAccess='1'>"
      u"<fdt:Display string='" +
      address + u"'/></fdt:Value></fdt:DtmVariable></fdt:DtmVariables></ExportedVariables></DtmDevice></FDT>";
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(master.dtm.As<fdt::IDtmParameter>()->SetParameters(u"", document, &ok), S_OK);
  ASSERT_EQ(ok, VARIANT_TRUE);
}

TEST(DtmframeBusAddress, ALoadedProjectKeepsTheAddressRulesOfANewOne) {
  EnsureRegistered(ModuleDirectory());
  com::Bytes masterAt2;  // the data set of a new master: QuillonAdd 2
  {
    std::ostringstream printed;
    Console console(printed, printed, false);
    CFrameHost host(console, FrameOptions{});
    masterAt2 = host.CurrentDataSet(host.CreateNew(u"QuillonDTM.DTMCore.1"));
  }
  for (const int address : {0, 2, 126}) {
    SCOPED_TRACE(address);
    TempDirectory dir;
    const std::string file = dir.File("plant.xml");
    {
      // Data set and file agree on an address no device under the channel may have.
      std::ostringstream printed;
      Console console(printed, printed, false);
      CFrameHost host(console, FrameOptions{});
      DtmInstance& master = host.CreateNew(u"QuillonDTM.DTMCore.1");
      // The channel gives no device the master's own address, nor the master a device's: the master
      // stored at another address is put back to 2 in the file, as a project edited elsewhere may be.
      if (address == 2) SetMasterAddress(master, u"3");
      host.SetBusAddress(host.CreateNew(u"KRN40DTM.DTMCore.1", &master), address);
      Project project = host.SaveProject();
      if (address == 2) project.entries.at(0).dataSet = masterAt2;
      WriteProjectFile(file, project);
    }
    ExpectRefusedUnchanged(file,
                           "DTM2 has bus address " + std::to_string(address) +
                               "; a device under the channel of DTM1 takes one from 1 to 125 other than the "
                               "master's own (2)");
  }
}

// The frame's own channel holds one device per address, as a communication DTM's channel does: two
// device DTMs at the top of a project would share one device.
TEST(DtmframeBusAddress, TwoDeviceDtmsOnTheFramesChannelAtOneAddressAreRefused) {
  TempDirectory dir;
  const std::string file = dir.File("top.xml");
  for (const char* dtms :
       {"KRN40DTM.DTMCore.1 KRN40DTM.DTMCore.1", "KRN40DTM.DTMCore.1 KHX70PPDTM.DTMCore.1"}) {
    const ProgramRun created = RunDtmframe("project new '" + file + "' " + dtms);
    EXPECT_EQ(created.exitCode, 2) << created.out;
    EXPECT_TRUE(Has(created.out, "would both be at bus address 0 of the frame's simulated channel"))
        << created.out;
    EXPECT_FALSE(std::filesystem::exists(file));
  }
  // A file that holds two (made before, or edited) is refused by every command that loads it.
  EnsureRegistered(ModuleDirectory());
  {
    std::ostringstream printed;
    Console console(printed, printed, false);
    CFrameHost host(console, FrameOptions{});
    host.CreateNew(u"KRN40DTM.DTMCore.1");
    host.CreateNew(u"KRN40DTM.DTMCore.1");
    host.SaveProjectFile(file);
  }
  ExpectRefusedUnchanged(
      file, "DTM1 and DTM2 are both device DTMs at bus address 0 of the frame's simulated channel");
}

// A ProgID is taken in any case, as the registry takes it: the project keeps the registry's spelling,
// and a project that holds another spelling still finds its simulated device.
TEST(DtmframeBusAddress, AProgIdInAnyCaseReachesItsSimulatedDevice) {
  TempDirectory dir;
  const std::string file = dir.File("lc.xml");
  ASSERT_EQ(RunDtmframe("project new '" + file + "' quillondtm.dtmcore.1 krn40dtm.dtmcore.1").exitCode, 0);
  EXPECT_TRUE(Has(ReadText(file), "progId=\"KRN40DTM.DTMCore.1\"")) << ReadText(file);
  const std::string written = "request --project '" + file + "' 2 write 1 " + kTag;
  const ProgramRun write = RunDtmframe(written);
  EXPECT_EQ(write.exitCode, 0) << write.out;
  EXPECT_FALSE(Has(write.out, "no simulated device")) << write.out;
  EXPECT_TRUE(Has(RunDtmframe("request --project '" + file + "' 2 read 1").out, kTag.substr(0, 20)));
  // A project written with the typed spelling.
  const std::string saved = ReadText(file);
  std::ofstream(file) << std::regex_replace(saved, std::regex("KRN40DTM\\.DTMCore"), "krn40dtm.dtmcore");
  const ProgramRun read = RunDtmframe("request --project '" + file + "' 2 read 1");
  EXPECT_EQ(read.exitCode, 0) << read.out;
  EXPECT_TRUE(Has(read.out, kTag.substr(0, 20))) << read.out;
  const ProgramRun alone = RunDtmframe("request krn40dtm.dtmcore.1 write 1 " + kTag);
  EXPECT_EQ(alone.exitCode, 0) << alone.out;
  EXPECT_FALSE(Has(alone.out, "no simulated device")) << alone.out;
}

// The frame simulates one bus for every line of a project: two device DTMs at one address, under two
// communication DTMs or one at the top and one under a line, would be one device, so such a project is
// refused naming both, as two at one address of one channel are.
TEST(DtmframeBusAddress, TwoDeviceDtmsAtOneAddressOnTwoLinesAreRefusedNamingBoth) {
  const auto moved = [](ProjectEntry entry, const char16_t* systemTag, const char16_t* parent) {
    entry.systemTag = systemTag;
    entry.parentSystemTag = parent;
    if (entry.parentSystemTag.empty()) entry.parentChannel.clear();
    return entry;
  };
  for (const std::string library : {"KRN40DTM", "KHX70PPDTM"}) {
    SCOPED_TRACE(library);
    TempDirectory dir;
    const std::string made = dir.File("made.xml");
    ASSERT_EQ(
        RunDtmframe("project new " + made + " QuillonDTM.DTMCore.1 " + library + ".DTMCore.1@7").exitCode, 0);
    const Project line = ReadProjectFile(made);  // DTM1 the master, DTM2 its device at 7
    ASSERT_EQ(line.entries.size(), 2u);
    const std::string under = "DTM2 under DTM1 channel '" + Narrow(line.entries[1].parentChannel) + "'";
    Project twoLines = line;
    twoLines.entries.push_back(moved(line.entries[0], u"DTM3", u""));
    twoLines.entries.push_back(moved(line.entries[1], u"DTM4", u"DTM3"));
    Project topAndLine = line;
    topAndLine.entries.push_back(moved(line.entries[1], u"DTM3", u""));
    const struct {
      const char* file;
      Project project;
      std::string said;
    } cases[] = {
        {"two-lines.xml", twoLines,
         under + " and DTM4 under DTM3 channel '" + Narrow(line.entries[1].parentChannel) +
             "' are both device DTMs at bus address 7"},
        {"top-and-line.xml", topAndLine,
         under + " and DTM3 at the top are both device DTMs at bus address 7"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.file);
      const std::string file = dir.File(c.file);
      WriteProjectFile(file, c.project);
      ExpectRefusedUnchanged(file, c.said);
    }
  }
}

}  // namespace
}  // namespace frame
