// How a whole-set transfer of every device ends as the frame sees it: refused without the
// communication, finished with success against a device that answers every access (each of several
// requested in a row with its own invoke id), failed (and changing nothing) when a read fails, the
// device connection is lost or missing, or the frame keeps the data set's lock, and a download
// failed by a write the device refuses or a text that is no value.
#include <algorithm>
#include <chrono>

#include "com/text.h"
#include "dtmbase/logger.h"
#include "dtmbase/persistence/data_set_state.h"
#include "dtmbase/persistence/persistence_manager.h"
#include "dtmbase/ui_manager.h"
#include "every_device/any_device.h"
#include "support/device_dtm_helpers.h"

namespace family::test {
namespace {

class TransferOutcome : public EveryDevice {
 protected:
  // Requests the transfer and waits for its end.
  void RunNext(bool upload, const std::u16string& invokeId) {
    Run(upload, invokeId, FrameLog().Count(Finished(upload)) + 1);
  }

  // The last run failed: an error message, the user told why, then the end report with failure.
  void ExpectFailure(bool upload, const std::u16string& invokeId) {
    const std::string finished = Finished(upload);
    const std::vector<std::string> calls = krn::test::OutcomeCalls(FrameLog(), finished);
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()),
              (std::vector<std::string>{"OnErrorMessage", "UserDialog", finished}));
    const auto errors = FrameLog().CallsOf("OnErrorMessage");
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back().args,
              (std::vector<std::u16string>{kSystemTag, upload ? u"Upload failed!" : u"Download failed!"}));
    const std::u16string text =
        std::u16string(upload ? u"Upload" : u"Download") +
        u" failed. Please ensure that the DTM is online with the correct device address, and the physical "
        u"device is connected properly.";
    const auto dialogs = FrameLog().CallsOf("UserDialog");
    ASSERT_FALSE(dialogs.empty());
    for (const std::u16string& part :
         {std::u16string(u"Zodidivu RAD"), text, std::u16string(u"messageExclamation")})
      EXPECT_NE(dialogs.back().args.at(1).find(part), std::u16string::npos) << Narrow(part);
    EXPECT_EQ(krn::test::CallArguments(FrameLog(), finished).back(),
              (std::vector<std::u16string>{invokeId, u"0"}));
    EXPECT_NE(Core().GetPersistenceManager().GetDataSetState(), kDataSetAllDataLoaded);
  }

  // Every run ended cleanly: the data-set lock is free, and the controls were told each run
  // communicated and then that it no longer does.
  void ExpectEndedCleanly(std::size_t runs) {
    EXPECT_FALSE(Core().GetPersistenceManager().IsLockHeld());
    Core().GetUIManager().WaitIdle();
    std::vector<std::u16string> communicating, expected;
    for (const auto& [code, text] : control_->Updates())
      if (code == 1 && text.find(u"isCommunicating") != std::u16string::npos) communicating.push_back(text);
    for (std::size_t run = 0; run < runs; ++run) {
      expected.push_back(u"<DTMInfo isCommunicating='1' />");
      expected.push_back(u"<DTMInfo isCommunicating='0' />");
    }
    EXPECT_EQ(communicating, expected);
  }

  // The entry a failed access of data-set row `row` leaves, up to its reason.
  std::u16string FailedAccess(bool upload, std::size_t row) {
    const Dpv1Address address = *Table()[row].address;
    return std::u16string(upload ? u"Upload: reading " : u"Download: writing ") + Table()[row].name + u" (" +
           com::FormatDecimal(address.slot) + u", " + com::FormatDecimal(address.index) + u") failed | ";
  }
  std::u16string Rows() { return com::FormatDecimal(static_cast<std::int64_t>(Table().size() - 1)); }

  // The data-set replies (9100) the controls were sent.
  std::vector<std::u16string> DataSetReplies() {
    std::vector<std::u16string> replies;
    for (const auto& [code, text] : Replies())
      if (code == 9100) replies.push_back(text);
    return replies;
  }
};

TEST_P(TransferOutcome, WithoutTheCommunicationBothTransfersAreRefused) {
  VARIANT_BOOL result = VARIANT_TRUE;
  EXPECT_EQ(dtm_.online->UploadRequest(u"up", u"", &result), S_OK);
  EXPECT_EQ(result, VARIANT_FALSE);
  result = VARIANT_TRUE;
  EXPECT_EQ(dtm_.online->DownloadRequest(u"down", u"", &result), S_OK);
  EXPECT_EQ(result, VARIANT_FALSE);
  EXPECT_EQ(FrameLog().Count("OnUploadFinished") + FrameLog().Count("OnDownloadFinished"), 0u);
}

TEST_P(TransferOutcome, BothTransfersOnAnAnsweringDeviceFinishWithSuccessAndNoMessage) {
  Connect();
  VARIANT_BOOL result = VARIANT_FALSE;
  ASSERT_EQ(dtm_.online->UploadRequest(u"up", u"", &result), S_OK);
  ASSERT_NE(result, VARIANT_FALSE);
  ASSERT_TRUE(krn::test::WaitForTransferEnd(FrameLog(), "OnUploadFinished", 1, GetParam().accessLock()));
  ASSERT_EQ(dtm_.online->DownloadRequest(u"down", u"", &result), S_OK);
  ASSERT_NE(result, VARIANT_FALSE);
  ASSERT_TRUE(krn::test::WaitForTransferEnd(FrameLog(), "OnDownloadFinished", 1, GetParam().accessLock()));
  EXPECT_EQ(krn::test::OutcomeCalls(FrameLog(), "OnUploadFinished"),
            (std::vector<std::string>{"OnUploadFinished"}));
  EXPECT_EQ(krn::test::CallArguments(FrameLog(), "OnUploadFinished"),
            (std::vector<std::vector<std::u16string>>{{u"up", u"1"}}));
  EXPECT_EQ(krn::test::CallArguments(FrameLog(), "OnDownloadFinished"),
            (std::vector<std::vector<std::u16string>>{{u"down", u"1"}}));
  // Every device variable with an address was read and then written.
  std::size_t reads = 0, writes = 0;
  for (const sim::AccessRecord& record : bus_.AccessLog(kAddress))
    (record.kind == sim::AccessKind::Write ? writes : reads) += 1;
  EXPECT_EQ(reads, Table().size() - 1);
  EXPECT_EQ(writes, Table().size() - 1);
}

// Transfers requested in a row (the later ones while the first still runs) each run whole and each
// finish with their own request's invoke id.
TEST_P(TransferOutcome, TransfersRequestedInARowEachFinishWithTheirOwnInvokeId) {
  Connect();
  bus_.DelayAccesses(kAddress, std::chrono::milliseconds(1));  // the later requests come mid-run
  VARIANT_BOOL result = VARIANT_FALSE;
  for (const char16_t* id : {u"up-1", u"up-2"}) {
    ASSERT_EQ(dtm_.online->UploadRequest(id, u"", &result), S_OK);
    ASSERT_NE(result, VARIANT_FALSE);
  }
  for (const char16_t* id : {u"down-1", u"down-2"}) {
    ASSERT_EQ(dtm_.online->DownloadRequest(id, u"", &result), S_OK);
    ASSERT_NE(result, VARIANT_FALSE);
  }
  ASSERT_TRUE(krn::test::WaitForTransferEnd(FrameLog(), "OnDownloadFinished", 2, GetParam().accessLock()));
  EXPECT_EQ(krn::test::CallArguments(FrameLog(), "OnUploadFinished"),
            (std::vector<std::vector<std::u16string>>{{u"up-1", u"1"}, {u"up-2", u"1"}}));
  EXPECT_EQ(krn::test::CallArguments(FrameLog(), "OnDownloadFinished"),
            (std::vector<std::vector<std::u16string>>{{u"down-1", u"1"}, {u"down-2", u"1"}}));
  EXPECT_EQ(bus_.AccessLog(kAddress).size(), 4 * (Table().size() - 1));
}

// A read that fails fails the upload, and a failed upload changes nothing: the stored stream, the
// modified marks and the data-set state stay as they were and no save is asked for. Every read is
// still attempted, with the progress of a run that succeeds, and the reply to the controls is the
// data set as it stands, never the values read (a control would take them for the data set).
TEST_P(TransferOutcome, AFailedReadFailsTheUploadAndChangesNothing) {
  Connect();
  std::size_t runs = 0;
  for (const std::size_t failing : GetParam().failingReads) {
    SCOPED_TRACE(Narrow(Table()[failing].name));
    PlugDeviceWithout(failing);
    bus_.ClearAccessLogs();
    Core().DataSetVariable(failing).SetValue(DeviceValue(failing) == u"5A" ? u"5B" : u"5A");
    SaveProject();
    const krn::test::DataSetSnapshot before = Snapshot();
    const std::size_t saves = FrameLog().Count("SaveRequest");
    const std::size_t replies = DataSetReplies().size();
    const std::u16string invokeId = u"up-" + com::FormatDecimal(static_cast<std::int64_t>(failing));
    Run(true, invokeId, ++runs);
    EXPECT_EQ(bus_.AccessLog(kAddress).size(), Table().size() - 1) << "every read is attempted";
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(FrameLog().Count("SaveRequest"), saves);
    ExpectFailure(true, invokeId);
    const auto sent = DataSetReplies();
    ASSERT_EQ(sent.size(), replies + 1);
    const auto elements = krn::test::ReplyElements(sent.back());
    ASSERT_EQ(elements.size(), Table().size() - 1);
    for (std::size_t row = 1; row < Table().size(); ++row)
      EXPECT_EQ(elements[row - 1], (krn::test::TagValue{Table()[row].name, Value(row)}));
  }
  // The same progress as a run that succeeds.
  const auto failedReports = frame_->Reports();
  bus_.Plug(kAddress, GetParam().profile());
  bus_.ClearAccessLogs();
  Run(true, u"up", ++runs);
  const auto reports = frame_->Reports();
  const std::size_t perRun = reports.size() - failedReports.size();
  ASSERT_GT(perRun, 0u);
  EXPECT_EQ(std::vector<krn::test::ProgressReport>(failedReports.begin(), failedReports.begin() + perRun),
            std::vector<krn::test::ProgressReport>(reports.end() - perRun, reports.end()));
  ExpectEndedCleanly(runs);
}

// Without a device connection (lost after the connect, or never made) a transfer touches nothing,
// reports no progress, sends no reply, releases the data-set lock it took and fails.
TEST_P(TransferOutcome, WithoutTheDeviceConnectionBothTransfersFailAndChangeNothing) {
  for (const bool lost : {true, false}) {
    SCOPED_TRACE(lost ? "connection lost" : "no device");
    if (lost) {
      Connect();
      channel_->AbortConnections();
    } else {
      ConnectWithoutDevice();
    }
    const krn::test::DataSetSnapshot before = Snapshot();
    const std::size_t locks = FrameLog().Count("LockDataSet");
    const std::size_t unlocks = FrameLog().Count("UnlockDataSet");
    const std::size_t runs = FrameLog().Count("OnUploadFinished");
    const std::size_t reports = frame_->Reports().size();
    Run(true, u"up", runs + 1);
    ExpectFailure(true, u"up");
    EXPECT_EQ(FrameLog().Count("LockDataSet") - locks, 1u);
    EXPECT_EQ(FrameLog().Count("UnlockDataSet") - unlocks, 1u);
    Run(false, u"down", runs + 1);
    ExpectFailure(false, u"down");
    EXPECT_TRUE(bus_.AccessLog(kAddress).empty());
    EXPECT_EQ(frame_->Reports().size(), reports) << "not even 0 %";
    EXPECT_TRUE(DataSetReplies().empty());
    EXPECT_EQ(Snapshot(), before);
    ExpectEndedCleanly(lost ? 2 : 4);
    ReleaseCommunication();
  }
}

// When the frame keeps the data set's lock an upload reads nothing, unlocks nothing and fails.
TEST_P(TransferOutcome, AnUploadRefusedTheDataSetLockReadsNothingAndFails) {
  Connect();
  frame_->GrantLock(false);
  const krn::test::DataSetSnapshot before = Snapshot();
  Run(true, u"up");
  ExpectFailure(true, u"up");
  EXPECT_TRUE(bus_.AccessLog(kAddress).empty());
  EXPECT_TRUE(frame_->Reports().empty());
  EXPECT_EQ(FrameLog().Count("UnlockDataSet"), 0u);
  EXPECT_TRUE(DataSetReplies().empty());
  EXPECT_EQ(Snapshot(), before);
  ExpectEndedCleanly(1);
}

// One write that does not reach the device fails the download: the device turns it down (the
// first or the last parameter is read-only), or the data set's text is no value (never sent). Every
// other write is still made, the device keeps its value there, and the progress is that of a
// download that succeeds.
TEST_P(TransferOutcome, AWriteThatFailsFailsTheDownloadAndTheOthersAreStillWritten) {
  struct Case {
    const char* name;
    std::size_t row;
    const char16_t* text;  // null: the device refuses the write
  };
  const std::size_t last = Table().size() - 1, middle = Table().size() / 2;
  const Case cases[] = {{"refused first", 1, nullptr}, {"refused last", last, nullptr},
                        {"None", middle, u"None"},     {"odd length", middle, u"0000000"},
                        {"not hex", 2, u"00G0"},       {"empty", last, u""}};
  Connect();
  std::vector<std::vector<int>> percents;  // of each run
  std::size_t runs = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Dpv1Address address = *Table()[c.row].address;
    sim::CSimulatedSlave device = sim::CSimulatedSlave::FromProfile(GetParam().profile());
    if (!c.text)
      device.SetParameter(address.slot, address.index, *com::HexToBytes(DeviceValue(c.row)), false);
    bus_.Plug(kAddress, std::move(device));
    const std::u16string held = Value(c.row);
    if (c.text) Core().DataSetVariable(c.row).SetValue(std::u16string(c.text));
    const std::size_t reports = frame_->Reports().size();
    bus_.ClearAccessLogs();
    Run(false, u"down-" + com::FromUtf8(c.name), ++runs);
    ExpectFailure(false, u"down-" + com::FromUtf8(c.name));
    const auto accesses = bus_.AccessLog(kAddress);
    EXPECT_EQ(accesses.size(), Table().size() - (c.text ? 2 : 1));
    std::size_t reached = 0;
    for (const sim::AccessRecord& access : accesses) {
      EXPECT_EQ(access.kind, sim::AccessKind::Write);
      reached += access.slot == address.slot && access.index == address.index;
    }
    EXPECT_EQ(reached, c.text ? 0u : 1u);
    EXPECT_EQ(bus_.Value(kAddress, address.slot, address.index), com::HexToBytes(DeviceValue(c.row)))
        << "the device keeps its value";
    percents.emplace_back();
    for (std::size_t k = reports; k < frame_->Reports().size(); ++k)
      percents.back().push_back(frame_->Reports()[k].percent);
    Core().DataSetVariable(c.row).SetValue(held);
  }
  const std::size_t reports = frame_->Reports().size();
  Run(false, u"down", ++runs);
  std::vector<int> succeeded;
  for (std::size_t k = reports; k < frame_->Reports().size(); ++k)
    succeeded.push_back(frame_->Reports()[k].percent);
  for (const auto& run : percents) EXPECT_EQ(run, succeeded);
  ExpectEndedCleanly(runs);
}

// Each access a transfer could not make is logged with its variable, address and reason, and one
// entry says how much of the transfer went through: a parameter the device answers with an error, a
// write the device refuses (its DP-V1 error named) and a device that falls off the bus.
TEST_P(TransferOutcome, EachFailedAccessIsLoggedWithItsVariableAddressAndReason) {
  Connect();
  const std::size_t row = GetParam().failingReads.front();
  const Dpv1Address address = *Table()[row].address;
  const auto startsWith = [](const std::u16string& text, const std::u16string& start) {
    return text.starts_with(start) && text.size() > start.size();  // with a reason
  };

  bus_.FailParameter(kAddress, address.slot, address.index);
  for (const bool upload : {true, false}) {
    SCOPED_TRACE(upload ? "upload" : "download");
    CLogger::Instance().ClearEntries();
    RunNext(upload, u"failing");
    ExpectFailure(upload, u"failing");
    const auto errors = Logged();
    ASSERT_EQ(errors.size(), 2u) << Narrow(errors.empty() ? u"" : errors[0]);
    EXPECT_EQ(errors[0], FailedAccess(upload, row) + u"The device refused the access: " +
                             (upload ? u"DP-V1 error 0xA0 (read error), errorCode '80A000'"
                                     : u"DP-V1 error 0xA1 (write error), errorCode '80A100'"));
    EXPECT_EQ(errors[1], upload
                             ? u"Upload: 1 of " + Rows() + u" reads failed; the data set is unchanged | "
                             : u"Download: 1 of " + Rows() + u" writes failed; the others were written | ");
  }
  bus_.ClearInjection(kAddress);

  // A value the device refuses: its reason is the device's own.
  const std::u16string held = Value(row);
  Core().DataSetVariable(row).SetValue(held + u"00");
  CLogger::Instance().ClearEntries();
  RunNext(false, u"refused");
  ExpectFailure(false, u"refused");
  Core().DataSetVariable(row).SetValue(held);
  auto errors = Logged();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], FailedAccess(false, row) +
                           u"The device refused the access: DP-V1 error 0xB1 (write "
                           u"length error), errorCode '80B100'");

  // Three accesses answered, then nothing: every later one is named.
  for (const bool upload : {true, false}) {
    SCOPED_TRACE(upload ? "vanished upload" : "vanished download");
    bus_.Plug(kAddress, GetParam().profile());
    bus_.VanishAfter(kAddress, 3);
    CLogger::Instance().ClearEntries();
    RunNext(upload, u"vanished");
    ExpectFailure(upload, u"vanished");
    errors = Logged();
    ASSERT_EQ(errors.size(), Table().size() - 3) << "all but three rows, and the count";
    // Each failed access names a row of its own (a device may read in an order of its own).
    std::size_t named = 0;
    for (std::size_t k = 1; k < Table().size(); ++k)
      named += std::count_if(errors.begin(), errors.end() - 1, [&](const std::u16string& error) {
        return startsWith(error, FailedAccess(upload, k));
      });
    EXPECT_EQ(named, Table().size() - 4);
    const std::u16string failed = com::FormatDecimal(static_cast<std::int64_t>(Table().size() - 4));
    EXPECT_EQ(
        errors.back(),
        upload ? u"Upload: " + failed + u" of " + Rows() + u" reads failed; the data set is unchanged | "
               : u"Download: " + failed + u" of " + Rows() + u" writes failed; the others were written | ");
  }
}

// A device answering another length than the parameter's fails the upload like a failed read: the
// data set keeps its values and the log gives both lengths.
TEST_P(TransferOutcome, AReadOfAnotherLengthFailsTheUploadAndTheLogGivesBothLengths) {
  Connect();
  const std::size_t row = GetParam().failingReads.front();
  const Dpv1Address address = *Table()[row].address;
  const std::size_t bytes = Table()[row].bytes;
  std::vector<std::size_t> lengths{bytes + 1};
  if (bytes > 1) lengths.push_back(bytes - 1);
  for (const std::size_t answered : lengths) {
    SCOPED_TRACE(answered);
    bus_.AnswerParameterWith(kAddress, address.slot, address.index, com::Bytes(answered, 0x01));
    SaveProject();
    const krn::test::DataSetSnapshot before = Snapshot();
    CLogger::Instance().ClearEntries();
    RunNext(true, u"up");
    ExpectFailure(true, u"up");
    EXPECT_EQ(Snapshot(), before);
    const auto errors = Logged();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0], FailedAccess(true, row) + u"the device answered " +
                             com::FormatDecimal(static_cast<std::int64_t>(answered)) +
                             u" bytes where the parameter has " +
                             com::FormatDecimal(static_cast<std::int64_t>(bytes)));
    bus_.ClearInjection(kAddress);
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, TransferOutcome, testing::ValuesIn(FamilyDevices()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace family::test
