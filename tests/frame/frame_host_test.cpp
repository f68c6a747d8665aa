// The frame host against the real modules, created through the class registry and the loader as a
// frame creates them, with device DTMs on the simulated bus.
#include "frame/host/frame_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

#include "com/registry.h"
#include "frame/host/frame_error.h"
#include "frame/host/registration.h"
#include "frame_test_support.h"

namespace frame {
namespace {

constexpr char16_t kKrn40[] = u"KRN40DTM.DTMCore.1";
constexpr char16_t kQuillon[] = u"QuillonDTM.DTMCore.1";

class FrameHost : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureRegistered(ModuleDirectory()); }

  std::unique_ptr<CFrameHost> NewFrame(FrameOptions options = {}) {
    options.timeout = std::chrono::milliseconds(20000);
    return std::make_unique<CFrameHost>(console_, options);
  }
  std::string Printed() const { return out_.str(); }

  std::ostringstream out_;
  Console console_{out_, out_, false};
  TempDirectory dir_;
  std::string path_ = dir_.File("project.xml");
};

TEST_F(FrameHost, EveryRegisteredDtmComesBackFromItsProjectFileWithTheSameDataSet) {
  const std::vector<com::ClassEntry> dtms = RegisteredDtms();
  ASSERT_FALSE(dtms.empty());
  Project saved;
  {
    auto frame = NewFrame();
    for (const com::ClassEntry& entry : dtms) frame->CreateNew(entry.progId);
    frame->SaveProjectFile(path_);
    saved = ReadProjectFile(path_);
  }
  ASSERT_EQ(saved.entries.size(), dtms.size());

  auto frame = NewFrame();
  frame->OpenProjectFile(path_);
  const std::vector<DtmInstance*> instances = frame->Instances();
  ASSERT_EQ(instances.size(), dtms.size());
  for (std::size_t k = 0; k < instances.size(); ++k) {
    SCOPED_TRACE(Narrow(dtms[k].progId));
    EXPECT_EQ(instances[k]->entry.progId, dtms[k].progId);
    EXPECT_FALSE(saved.entries[k].dataSet.empty());
    EXPECT_FALSE(frame->IsDirty(*instances[k]));
    EXPECT_EQ(frame->CurrentDataSet(*instances[k]), saved.entries[k].dataSet);
    EXPECT_EQ(instances[k]->entry.tag, saved.entries[k].tag);
  }
}

// A project opened and saved again is the file it was read from, byte for byte: two instances of every
// DTM at the top and, with QuillonDTM, two of every device DTM below its channel.
TEST_F(FrameHost, AProjectOpenedAndSavedAgainIsTheSameFileByteForByte) {
  const std::vector<com::ClassEntry> dtms = RegisteredDtms();
  ASSERT_FALSE(dtms.empty());
  {
    auto frame = NewFrame();
    DtmInstance* master = com::Registry().FindByProgId(kQuillon) ? &frame->CreateNew(kQuillon) : nullptr;
    int busAddress = 3;
    for (const com::ClassEntry& entry : dtms) {
      for (int copy = 0; copy < 2; ++copy) {
        frame->CreateNew(entry.progId);
        if (master && IsDeviceDtm(entry))
          frame->SetBusAddress(frame->CreateNew(entry.progId, master), busAddress++);
      }
    }
    frame->SaveProjectFile(path_);
  }
  const std::string saved = ReadText(path_);
  const std::string again = dir_.File("again.xml");
  auto frame = NewFrame();
  frame->OpenProjectFile(path_);
  EXPECT_GE(frame->Instances().size(), 2 * dtms.size());
  frame->SaveProjectFile(again);
  EXPECT_EQ(ReadText(again), saved);
}

TEST_F(FrameHost, AnUploadedDataSetIsStoredAndReloadedAsTheDeviceGaveIt) {
  com::Bytes fresh, uploaded;
  {
    auto frame = NewFrame();
    DtmInstance& dtm = frame->CreateNew(kKrn40);
    fresh = frame->CurrentDataSet(dtm);
    frame->SetCommunication(dtm);
    ASSERT_TRUE(frame->Upload(dtm)) << Printed();
    // The DTM asks the frame to keep the new values (possibly just after the finished event).
    EXPECT_TRUE(
        frame->PumpUntil([&] { return !frame->Site().SaveRequests().empty(); }, std::chrono::seconds(30)));
    frame->SaveProjectFile(path_);
    uploaded = ReadProjectFile(path_).entries.at(0).dataSet;
  }
  EXPECT_NE(uploaded, fresh);
  EXPECT_NE(Printed().find("100 %"), std::string::npos);  // the progress bar reached its end

  auto frame = NewFrame();
  frame->OpenProjectFile(path_);
  DtmInstance& dtm = *frame->Instances().at(0);
  EXPECT_FALSE(frame->IsDirty(dtm));
  EXPECT_EQ(frame->CurrentDataSet(dtm), uploaded);
}

// A device DTM on the frame's own channel whose transfer outlives the frame's patience is let go while
// it still works on the slow segment: once the frame has released everything, no closing thread of a
// module still runs and the device sees no access more, so the frame's bus can go.
TEST_F(FrameHost, NoReleasedDtmReachesTheBusOnceEverythingIsReleased) {
  for (const char16_t* progId : {u"KRN40DTM.DTMCore.1", u"KSM50PDTM.DTMCore.1", u"KSM51PDTM.DTMCore.1",
                                 u"KRG60PDTM.DTMCore.1", u"KHX70PPDTM.DTMCore.1"}) {
    for (const bool upload : {true, false}) {
      SCOPED_TRACE(Narrow(progId) + (upload ? " upload" : " download"));
      FrameOptions options;
      options.paSegment = true;
      options.timeout = std::chrono::milliseconds(30);
      CFrameHost frame(console_, options);
      DtmInstance& dtm = frame.CreateNew(progId);
      const auto address = static_cast<std::uint8_t>(dtm.entry.busAddress);
      frame.SetCommunication(dtm);
      try {
        upload ? frame.Upload(dtm) : frame.Download(dtm);
      } catch (const FrameError&) {
        // No outcome within the limit: the frame gave the transfer up.
      }
      frame.ReleaseAll();
      const std::size_t seen = frame.Bus().AccessLog(address).size();
      EXPECT_TRUE(com::WaitForModuleClosingThreads(std::chrono::milliseconds(0)));
      com::WaitForModuleClosingThreads(std::chrono::seconds(60));
      EXPECT_EQ(frame.Bus().AccessLog(address).size(), seen);
    }
  }
}

TEST_F(FrameHost, ReleasesChildrenFirstAndTheCommunicationBeforeTheDtm) {
  auto frame = NewFrame();
  DtmInstance& first = frame->CreateNew(kKrn40);
  DtmInstance& second = frame->CreateNew(kKrn40);
  frame->SetCommunication(first);
  const std::u16string a = first.entry.systemTag, b = second.entry.systemTag;
  frame->ReleaseAll();
  EXPECT_TRUE(frame->Instances().empty());
  const std::vector<std::string> expected = {"OnPreparedToRelease " + Narrow(b),
                                             "OnPreparedToReleaseCommunication " + Narrow(a),
                                             "OnPreparedToRelease " + Narrow(a)};
  EXPECT_EQ(frame->Site().ReleaseEvents(), expected);
}

// A device DTM below QuillonDTM's channel, as a frame builds the topology: the channel takes the
// child and sets its bus address, the device is reached through QuillonDTM and the driver-server
// stand-in, the project keeps the tree, and the release goes child first.
TEST_F(FrameHost, ADeviceUnderQuillonsChannelIsReachedThroughItAndKeptInTheTree) {
  if (!com::Registry().FindByProgId(kQuillon)) GTEST_SKIP() << "QuillonDTM is not built";
  com::Bytes uploaded;
  {
    auto frame = NewFrame();
    DtmInstance& master = frame->CreateNew(kQuillon);
    DtmInstance& device = frame->CreateNew(kKrn40, &master);
    EXPECT_FALSE(device.entry.parentChannel.empty());
    frame->SetBusAddress(device, 9);
    EXPECT_EQ(device.entry.busAddress, 9);
    frame->SetCommunication(device);
    EXPECT_TRUE(master.communicationSet);
    ASSERT_TRUE(frame->Upload(device)) << Printed();
    EXPECT_FALSE(frame->Bus().AccessLog(9).empty());
    frame->SaveProjectFile(path_);
    uploaded = ReadProjectFile(path_).entries.at(1).dataSet;
    frame->ReleaseAll();
    const std::vector<std::string> expected = {
        "OnPreparedToReleaseCommunication DTM2", "OnPreparedToRelease DTM2",
        "OnPreparedToReleaseCommunication DTM1", "OnPreparedToRelease DTM1"};
    EXPECT_EQ(frame->Site().ReleaseEvents(), expected);
  }
  auto frame = NewFrame();
  frame->OpenProjectFile(path_);
  ASSERT_EQ(frame->Instances().size(), 2u);
  DtmInstance& device = *frame->Instances()[1];
  EXPECT_EQ(device.entry.parentSystemTag, u"DTM1");
  EXPECT_EQ(device.entry.busAddress, 9);
  EXPECT_FALSE(frame->IsDirty(device));
  EXPECT_EQ(frame->CurrentDataSet(device), uploaded);
}

// The frame's simulated devices are one bus for all its lines: a DTM on a second line at an address a
// DTM of the first has would reach that device, so it gets no communication.
TEST_F(FrameHost, TwoDevicesAtOneAddressOnTwoLinesDoNotShareOneSimulatedDevice) {
  if (!com::Registry().FindByProgId(kQuillon)) GTEST_SKIP() << "QuillonDTM is not built";
  auto frame = NewFrame();
  DtmInstance& firstLine = frame->CreateNew(kQuillon);
  DtmInstance& first = frame->CreateNew(kKrn40, &firstLine);
  DtmInstance& secondLine = frame->CreateNew(kQuillon);
  DtmInstance& second = frame->CreateNew(kKrn40, &secondLine);
  frame->SetBusAddress(first, 7);
  frame->SetBusAddress(second, 7);
  frame->SetCommunication(first);
  try {
    frame->SetCommunication(second);
    ADD_FAILURE() << "both reach the device at address 7";
  } catch (const FrameError& e) {
    EXPECT_EQ(std::string(e.what()),
              "DTM4 (KRN40DTM.DTMCore.1) would share the simulated device at bus address 7 "
              "with DTM2; the frame simulates one bus for all its lines");
  }
  EXPECT_FALSE(second.communicationSet);
}

TEST_F(FrameHost, AStoredDataSetTheDtmRefusesFailsTheOpeningAndLeavesNothingOpen) {
  {
    auto frame = NewFrame();
    frame->CreateNew(kKrn40);
    frame->CreateNew(kKrn40);
    Project project = frame->SaveProject();
    project.entries[1].dataSet.resize(40);  // cut inside the stream's header
    WriteProjectFile(path_, project);
  }
  auto frame = NewFrame();
  try {
    frame->OpenProjectFile(path_);
    FAIL() << "opened a project with a cut data set";
  } catch (const FrameError& e) {
    EXPECT_NE(std::string(e.what()).find("DTM2 (KRN40DTM.DTMCore.1): the DTM refused its stored data set"),
              std::string::npos)
        << e.what();
  }
  EXPECT_TRUE(frame->Instances().empty());
}

TEST_F(FrameHost, DataSetsStayDirtyUntilTheProjectFileIsWritten) {
  auto frame = NewFrame();
  DtmInstance& dtm = frame->CreateNew(kKrn40);
  ASSERT_TRUE(frame->IsDirty(dtm));
  std::filesystem::create_directory(dir_.File("taken"));  // a directory where the file should go
  EXPECT_THROW(frame->SaveProjectFile(dir_.File("taken")), FrameError);
  EXPECT_TRUE(frame->IsDirty(dtm));
  const Project saved = frame->SaveProjectFile(path_);
  EXPECT_FALSE(frame->IsDirty(dtm));
  EXPECT_EQ(saved.entries.at(0).dataSet, ReadProjectFile(path_).entries.at(0).dataSet);
}

TEST_F(FrameHost, AnUnknownProgIdIsReportedByName) {
  auto frame = NewFrame();
  try {
    frame->CreateNew(u"NoSuch.DTMCore.1");
    FAIL();
  } catch (const FrameError& e) {
    EXPECT_NE(std::string(e.what()).find("cannot create NoSuch.DTMCore.1"), std::string::npos);
  }
  EXPECT_TRUE(frame->Instances().empty());
}

TEST(TraceLine, ARefusedWriteShowsTheDevicesRefusal) {
  EXPECT_EQ(TraceLine({sim::AccessKind::Write, 7, 3, 78, {0x01}, sim::BusStatus::WrongLength}),
            "write address 7 slot 3 index 78: 01 (refused: write length error, DP-V1 error 0xB1)");
  EXPECT_EQ(TraceLine({sim::AccessKind::Write, 7, 3, 55, {0x30}, sim::BusStatus::OutOfRange}),
            "write address 7 slot 3 index 55: 30 (refused: invalid range, DP-V1 error 0xB7)");
  EXPECT_EQ(TraceLine({sim::AccessKind::Write, 7, 1, 126, {0x01}, sim::BusStatus::ReadOnly}),
            "write address 7 slot 1 index 126: 01 (read-only)");
}

TEST_F(FrameHost, TheTracePrintsEveryAccessTheBusSawOneLineEach) {
  FrameOptions options;
  options.trace = true;
  auto frame = NewFrame(options);
  DtmInstance& dtm = frame->CreateNew(kKrn40);
  frame->SetCommunication(dtm);
  ASSERT_TRUE(frame->Upload(dtm));
  frame->ReleaseAll();
  const auto log = frame->Bus().AccessLog(0);
  ASSERT_FALSE(log.empty());
  const std::string printed = Printed();
  for (const sim::AccessRecord& record : log)
    EXPECT_NE(printed.find("trace: " + TraceLine(record) + "\n"), std::string::npos) << TraceLine(record);
  std::size_t lines = 0;
  for (std::size_t at = printed.find("trace: "); at != std::string::npos;
       at = printed.find("trace: ", at + 1))
    ++lines;
  EXPECT_EQ(lines, log.size());
}

}  // namespace
}  // namespace frame
