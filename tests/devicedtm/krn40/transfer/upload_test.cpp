// The whole-set upload against a simulated KRN40-P: what reaches the device, what the frame and the
// controls are told, and what the data set holds afterwards. A failed read, a lost device connection
// and a refused data-set lock are in the family's every-device suite.
#include <gtest/gtest.h>

#include <atomic>

#include "devicedtm/krn40/transfer/transfer_rows.h"
#include "dtmbase/dtm_base_impl.h"
#include "dtmbase/persistence/data_set_state.h"
#include "dtmbase/persistence/persistence_manager.h"
#include "transfer_fixture.h"
#include "xml/dom.h"

namespace krn40::test {
namespace {

using krn::test::RecordedCall;

// The reports and the reads before each: 0 before the first read, 10 .. 80 after DI channels 1 .. 8,
// 90 after DI channel 10, 100 after all 120.
const std::vector<ProgressReport> kUploadProgress = {{0, 0},   {10, 5},  {20, 10},  {30, 15},
                                                     {40, 20}, {50, 25}, {60, 30},  {70, 35},
                                                     {80, 40}, {90, 50}, {100, 120}};

struct ReplyElement {
  std::u16string tag, value;
};

// The ControlData elements of a 9100 reply; checks each element's fixed attributes on the way.
std::vector<ReplyElement> ReplyElements(const std::u16string& text) {
  xml::Document document;
  EXPECT_TRUE(document.LoadXml(text));
  std::vector<ReplyElement> elements;
  for (const xml::Node& element : document.SelectNodes(u"/ViewData/ControlData")) {
    const auto attributes = element.Attributes();
    EXPECT_EQ(attributes.size(), 4u) << "tag, value, enabled, modified and no unit";
    EXPECT_EQ(element.GetAttribute(u"enabled"), u"1");
    EXPECT_EQ(element.GetAttribute(u"modified"), u"0");
    elements.push_back(
        {element.GetAttribute(u"tag").value_or(u"?"), element.GetAttribute(u"value").value_or(u"?")});
  }
  return elements;
}

using UploadTest = TransferTest;

TEST_F(UploadTest, ReadsTheWholeListInOrderStoresItAndReportsSuccess) {
  Connect();
  Variable(0).SetValue(u"1234");  // PVTypeTRD is no device parameter
  ASSERT_TRUE(RequestUpload(u"upload-1"));
  WaitFinished("OnUploadFinished");

  const auto accesses = Accesses();
  ASSERT_EQ(accesses.size(), kTransferCount);
  for (std::size_t k = 0; k < kTransferCount; ++k) {
    SCOPED_TRACE(Narrow(TransferRows()[k].name));
    EXPECT_EQ(accesses[k].kind, sim::AccessKind::Read);
    EXPECT_EQ(accesses[k].slot, TransferRows()[k].slot);
    EXPECT_EQ(accesses[k].index, TransferRows()[k].index);
    EXPECT_EQ(Variable(k + 1).GetValue(), DeviceValue(k));
  }
  EXPECT_EQ(Variable(0).GetValue(), u"1234");
  EXPECT_EQ(Finished("OnUploadFinished").at(0), (std::vector<std::u16string>{u"upload-1", u"1"}));
  EXPECT_EQ(OutcomeCalls("OnUploadFinished"), std::vector<std::string>{"OnUploadFinished"});
  EXPECT_EQ(DataSetState(), kDataSetAllDataLoaded);
  EXPECT_EQ(FrameLog().Count("LockDataSet"), 1u);
  EXPECT_EQ(FrameLog().Count("UnlockDataSet"), 1u);
  EXPECT_GE(FrameLog().Count("SaveRequest"), 1u) << "the data set changed";
  EXPECT_EQ(Core().GetStateText(), u"Connected");
  ExpectEndedCleanly();
}

// The closing order: the finished notice, the end of the communicating state (whose note then goes to
// the controls), the save request, the unlock.
TEST_F(UploadTest, EndsCommunicatingBeforeItAsksToSaveAndUnlocks) {
  Connect();
  std::atomic<int> communicatingAtSave{-1};
  frame_->OnSaveRequest([&] { communicatingAtSave = Core().GetBaseImpl().IsCommunicating() ? 1 : 0; });
  ASSERT_TRUE(RequestUpload(u"upload-1"));
  WaitFinished("OnUploadFinished");
  EXPECT_EQ(communicatingAtSave, 0);
  std::vector<std::string> closing;
  for (const RecordedCall& call : FrameLog().Calls())
    if (call.method == "OnUploadFinished" || call.method == "SaveRequest" || call.method == "UnlockDataSet")
      if (closing.empty() || closing.back() != call.method) closing.push_back(call.method);
  EXPECT_EQ(closing, (std::vector<std::string>{"OnUploadFinished", "SaveRequest", "UnlockDataSet"}));
  ExpectEndedCleanly();
}

TEST_F(UploadTest, ReportsProgressBetweenTheDIChannelReads) {
  Connect();
  ASSERT_TRUE(RequestUpload(u"upload-1"));
  WaitFinished("OnUploadFinished");
  EXPECT_EQ(frame_->Reports(), kUploadProgress);
  for (const RecordedCall& call : FrameLog().CallsOf("OnProgress")) {
    EXPECT_EQ(call.args.at(0), kSystemTag);
    EXPECT_EQ(call.args.at(1), u"") << "empty title";
    EXPECT_EQ(call.args.at(3), u"1") << "shown";
  }
}

TEST_F(UploadTest, RepliesWithAllValuesToEveryRegisteredControl) {
  auto second = com::ComPtr<krn::test::RecordingControl>(new krn::test::RecordingControl("second"));
  ASSERT_TRUE(second->RegisterWith(*dtm_, u"invoke-2"));
  Connect();
  ASSERT_TRUE(RequestUpload(u"upload-1"));
  WaitFinished("OnUploadFinished");

  for (krn::test::RecordingControl* control : {control_.get(), second.get()}) {
    std::vector<std::u16string> replies;
    for (const auto& [code, text] : ControlUpdates(*control)) {
      if (code == 9100) replies.push_back(text);
    }
    ASSERT_EQ(replies.size(), 1u);
    const std::vector<ReplyElement> elements = ReplyElements(replies[0]);
    ASSERT_EQ(elements.size(), kTransferCount);
    for (std::size_t k = 0; k < kTransferCount; ++k) {
      EXPECT_EQ(elements[k].tag, TransferRows()[k].name);
      EXPECT_EQ(elements[k].value, DeviceValue(k));
    }
  }
}

TEST_F(UploadTest, AnswerEqualToTheStoredValueLeavesTheDataSetUnmodified) {
  Connect();
  ASSERT_TRUE(RequestUpload(u"upload-1"));
  WaitFinished("OnUploadFinished");
  Core().GetPersistenceManager().SetDirty();
  for (std::size_t row = 0; row <= kTransferCount; ++row) Variable(row).ClearDirty();

  ASSERT_TRUE(RequestUpload(u"upload-2"));
  WaitFinished("OnUploadFinished", 2);
  for (std::size_t row = 1; row <= kTransferCount; ++row) EXPECT_FALSE(Variable(row).IsDirty()) << row;
  EXPECT_EQ(Finished("OnUploadFinished").at(1), (std::vector<std::u16string>{u"upload-2", u"1"}));
}

}  // namespace
}  // namespace krn40::test
