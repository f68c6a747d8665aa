// The data set of every device while an upload runs. A frame's save writes the data set of one
// moment, before the upload's store or after it, never a mix, and clears no flag of a value stored
// while it wrote; an offline save (write 92) or an import made after the upload was requested, while
// it runs or waits behind another, is kept, and stays marked where it differs from the device.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "com/stream.h"
#include "com/text.h"
#include "devicedtm/family/data_set_changes.h"
#include "dtmbase/persistence/data_set_state.h"
#include "dtmbase/persistence/persistence_manager.h"
#include "dtmbase/persistence/stored_data_set.h"
#include "dtmbase/ui_manager.h"
#include "every_device/any_device.h"
#include "support/device_dtm_helpers.h"
#include "support/stream_acting_at.h"
#include "xml/dom.h"

namespace family::test {
namespace {

using krn::test::WaitUntil;

// Every byte of a hex text XORed with `mask`: another value of the same length.
std::u16string FlipBytes(const std::u16string& hex, std::uint8_t mask) {
  com::Bytes bytes = com::HexToBytes(hex).value_or(com::Bytes{});
  for (std::uint8_t& byte : bytes) byte ^= mask;
  return com::BytesToHex(bytes);
}

// What a stream holds of the data set: the variables' texts, the state and the marked names.
struct StoredMoment {
  std::vector<std::u16string> texts;  // one per table row
  std::uint32_t state = 0;
  bool modifiedInDevice = false;
  std::u16string marked;
  bool operator==(const StoredMoment&) const = default;
};

void PrintTo(const StoredMoment& moment, std::ostream* out) {
  *out << "state " << moment.state << ", marked '" << Narrow(moment.marked) << "', texts";
  for (const std::u16string& text : moment.texts) *out << " " << Narrow(text);
}

class DataSetDuringUpload : public EveryDevice {
 protected:
  static constexpr std::chrono::seconds kPatience{60};  // reached only when the DTM is stuck

  // The device with every parameter's bytes XORed with `mask` (0: as the profile has it).
  void PlugDevice(std::uint8_t mask) {
    sim::CSimulatedSlave slave = sim::CSimulatedSlave::FromProfile(GetParam().profile());
    for (const sim::ProfileRow& row : GetParam().profile().rows)
      slave.SetParameter(row.slot, row.index, *com::HexToBytes(FlipBytes(com::FromUtf8(row.initial), mask)),
                         row.writable);
    bus_.Plug(kAddress, std::move(slave));
  }
  // The texts the device holds, one per table row (PVTypeTRD: what the data set holds).
  std::vector<std::u16string> DeviceTexts() {
    std::vector<std::u16string> texts{Value(0)};
    for (std::size_t row = 1; row < Table().size(); ++row) {
      const Dpv1Address& address = *Table()[row].address;
      texts.push_back(
          com::BytesToHex(bus_.Value(kAddress, address.slot, address.index).value_or(com::Bytes{})));
    }
    return texts;
  }
  std::vector<std::u16string> Values() {
    std::vector<std::u16string> values;
    for (std::size_t row = 0; row < Table().size(); ++row) values.push_back(Value(row));
    return values;
  }
  StoredMoment Held() {
    const std::vector<bool> marks = Core().Changes().Marks();
    std::u16string marked;
    for (std::size_t row = 0; row < marks.size(); ++row)
      if (marks[row]) marked += (marked.empty() ? u"" : u" ") + Table()[row].name;
    CPersistenceManager& persistence = Core().GetPersistenceManager();
    return {Values(), persistence.GetDataSetState(), persistence.IsModifiedInDevice(), marked};
  }

  // The moment a stream holds; the variables follow the tag and the bus information.
  StoredMoment Stored(const std::vector<std::uint8_t>& bytes) {
    auto stream = com::ComPtr<com::CMemoryStream>(new com::CMemoryStream(bytes));
    com::StreamReader reader(*stream);
    stored_data_set::Contents contents = stored_data_set::ReadHead(reader);
    stored_data_set::ReadRest(reader, contents);
    StoredMoment moment{{}, contents.dataSetState, contents.modifiedInDevice, u""};
    if (contents.texts.size() != Table().size() + 2) {
      ADD_FAILURE() << contents.texts.size() << " objects stored";
      return moment;
    }
    moment.texts.assign(contents.texts.begin() + 2, contents.texts.end());
    for (const auto& [key, value] : contents.entries)
      if (key == kChangedVariablesKey) moment.marked = value.bstr().value_or(u"");
    return moment;
  }
  // Where the stored text of data-set row `row` begins in a stream of `size` bytes.
  std::uint64_t TextOffset(std::uint64_t size, std::size_t row) {
    for (std::size_t k = Table().size(); k-- > row;) size -= 4 + 2 * Value(k).size();
    return size;
  }

  // An offline save that gives row 1 `text` and every other variable it takes its own.
  HRESULT OfflineSave(const std::u16string& text) {
    std::vector<std::u16string> values;
    for (std::size_t row = 1; row <= Identity().offlineSaveValues; ++row) values.push_back(Value(row));
    values[0] = text;
    return Write(u"92", values);
  }
  // An import of what the DTM exports of data-set row `row` alone, with `text` for it; the frame's
  // answer.
  VARIANT_BOOL Import(std::size_t row, const std::u16string& text) {
    xml::Document document = ExportWithOnly({row});
    document.SelectSingleNode(u"//fdt:DtmVariable[@name='" + Table()[row].name + u"']//fdt:Display")
        .SetAttribute(u"string", text);
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(dtm_.parameters->SetParameters(u"", document.Xml(), &ok), S_OK);
    return ok;
  }

  // Requests an upload whose first read the bus holds.
  void StartHeldUpload(const std::u16string& invokeId) { StartHeldTransfer(true, invokeId); }
  // Requests an upload (or a download) whose first access the bus holds.
  void StartHeldTransfer(bool upload, const std::u16string& invokeId) {
    bus_.HangAccesses(kAddress);
    VARIANT_BOOL result = VARIANT_FALSE;
    ASSERT_EQ(upload ? dtm_.online->UploadRequest(invokeId, u"", &result)
                     : dtm_.online->DownloadRequest(invokeId, u"", &result),
              S_OK);
    ASSERT_NE(result, VARIANT_FALSE);
    ASSERT_TRUE(bus_.WaitForHungAccesses(1, kPatience));
  }
  // Lets the held upload go on and waits until it has stored what it read (its reply to the
  // controls follows the store).
  void LetUploadStore() {
    const auto replies = [&] {
      const auto updates = control_->Updates();
      return std::count_if(updates.begin(), updates.end(), [](const Update& u) { return u.first == 9100; });
    };
    const auto before = replies();
    bus_.ReleaseHang(kAddress);
    EXPECT_TRUE(WaitUntil([&] { return replies() > before; }, kPatience)) << "the upload never stored";
  }
  // The data set the controls were sent last (reply 9100).
  std::u16string LastDataSetReply() {
    const auto updates = control_->Updates();
    const auto last =
        std::find_if(updates.rbegin(), updates.rend(), [](const Update& u) { return u.first == 9100; });
    return last == updates.rend() ? std::u16string() : last->second;
  }
  void WaitForUploadEnd(std::size_t count) { WaitForTransferEnd(true, count); }
  void WaitForTransferEnd(bool upload, std::size_t count) {
    ASSERT_TRUE(krn::test::WaitForTransferEnd(FrameLog(), Finished(upload), count, GetParam().accessLock()));
  }
  // The variables' texts an exported parameter document holds, in export (table) order.
  static std::vector<std::u16string> ExportedTexts(const std::u16string& exported) {
    xml::Document document;
    if (!document.LoadXml(exported)) return {};
    std::vector<std::u16string> texts;
    for (const xml::Node& text : document.SelectNodes(u"//fdt:DtmVariable/fdt:Value/fdt:Display/@string"))
      texts.push_back(text.Text());
    return texts;
  }
};

// The frame saves (clearing the flags) while an upload stores values the device changed to; the
// save's stream pauses at one place each time, where the upload stores. Before each upload an offline
// save marks row 1, so the two moments differ in values, marks and state.
TEST_P(DataSetDuringUpload, ASaveHoldsTheDataSetOfOneMomentAndKeepsWhatItDidNotWriteDirty) {
  Connect();
  PlugDevice(0);
  Run(true, u"first");
  SaveProject();
  struct Pause {
    const char* where;
    std::size_t row;  // the save pauses where this row's text begins; 0: at its first byte
  };
  const std::size_t last = Table().size() - 1;
  const Pause pauses[] = {
      {"first byte", 0}, {"first variable", 1}, {"last but one variable", last - 1}, {"last variable", last}};
  std::size_t uploads = 1;
  for (const Pause& pause : pauses) {
    SCOPED_TRACE(pause.where);
    PlugDevice(uploads % 2 == 1 ? 0x11 : 0);
    ASSERT_EQ(OfflineSave(FlipBytes(Value(1), 0x22)), S_OK);
    const StoredMoment before = Held();
    ASSERT_EQ(before.state, kDataSetValidModified);
    const StoredMoment after{DeviceTexts(), kDataSetAllDataLoaded, false, u""};
    ASSERT_NE(before.texts, after.texts);

    const std::uint64_t size = Snapshot().stream.size();
    const std::uint64_t at = pause.row == 0 ? 0 : TextOffset(size, pause.row);
    StartHeldUpload(u"up");
    ++uploads;
    auto stream =
        com::ComPtr<krn::test::StreamActingAt>(new krn::test::StreamActingAt(at, [&] { LetUploadStore(); }));
    ASSERT_EQ(dtm_.persist->Save(stream.get(), true), S_OK);
    WaitForUploadEnd(uploads);

    const StoredMoment stored = Stored(stream->bytes());
    EXPECT_TRUE(stored == before || stored == after) << testing::PrintToString(stored);
    EXPECT_EQ(Held(), after);
    bool differs = false;
    for (std::size_t row = 0; row < Table().size() && row < stored.texts.size(); ++row) {
      if (Value(row) == stored.texts[row]) continue;
      differs = true;
      EXPECT_TRUE(Core().DataSetVariable(row).IsDirty())
          << Narrow(Table()[row].name) << " stored after the save read it";
    }
    if (differs) {
      EXPECT_EQ(dtm_.persist->IsDirty(), S_OK);
    }
  }
}

// While the upload's first read is held the frame imports, or the control saves offline, a new
// value; the upload then stores the device's values around it. A change to the device's own value
// is kept too, and then nothing differs from the device. An import of the value the data set already
// holds (the same file imported again) is the user's too: kept, and marked where the device differs.
TEST_P(DataSetDuringUpload, AnOfflineChangeWhileAnUploadRunsIsKeptAndMarkedAfterItsStore) {
  Connect();
  PlugDevice(0);
  Run(true, u"first");
  const std::size_t last = Table().size() - 1;
  enum class Offered { New, DevicesValue, DataSetsValue };
  struct Change {
    const char* name;
    std::size_t row;
    Offered value;  // New: a value that differs from both the data set's and the device's
    bool import;    // else an offline save, which reaches row 1
  };
  const Change changes[] = {{"offline save", 1, Offered::New, false},
                            {"import", last, Offered::New, true},
                            {"offline save of the device's value", 1, Offered::DevicesValue, false},
                            {"import of the device's value", last, Offered::DevicesValue, true},
                            {"import of the data set's own value", last, Offered::DataSetsValue, true}};
  std::size_t uploads = 1;
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    PlugDevice(uploads % 2 == 1 ? 0x11 : 0);
    std::vector<std::u16string> expected = DeviceTexts();
    const std::u16string held = Value(change.row);
    ASSERT_NE(held, expected[change.row]) << "the device must differ from the data set";
    const std::u16string text = change.value == Offered::New            ? FlipBytes(held, 0x22)
                                : change.value == Offered::DevicesValue ? expected[change.row]
                                                                        : held;
    expected[change.row] = text;
    StartHeldUpload(u"up");
    ++uploads;
    if (change.import) {
      EXPECT_NE(Import(change.row, text), VARIANT_FALSE);
    } else {
      EXPECT_EQ(OfflineSave(text), S_OK);
    }
    EXPECT_EQ(Value(change.row), text);
    const std::size_t saves = FrameLog().Count("SaveRequest");
    bus_.ReleaseHang(kAddress);
    WaitForUploadEnd(uploads);

    const bool devicesValue = change.value == Offered::DevicesValue;
    const std::u16string marked = devicesValue ? u"" : Table()[change.row].name;
    const std::uint32_t state = devicesValue ? kDataSetAllDataLoaded : kDataSetValidModified;
    EXPECT_EQ(Held(), (StoredMoment{expected, state, false, marked}));
    // The controls are shown the data set the upload left, the kept change with its mark among it,
    // so that an unchanged offline save stores no device value over it. The replies reach the
    // controls on the user-interface manager's thread.
    Core().GetUIManager().WaitIdle();
    EXPECT_EQ(DataSetShown(LastDataSetReply()), Core().Changes().ViewDocument());
    EXPECT_EQ(dtm_.persist->IsDirty(), S_OK);
    EXPECT_GT(FrameLog().Count("SaveRequest"), saves) << "the frame is asked to save what it holds";
    SaveProject();
  }
}

// The frame imports again the document it exported before an upload was requested, while the upload
// waits for its device: the import answers true, so every value it gives is the data set's after the
// upload, marked where the device differs, though none of them changed the data set.
TEST_P(DataSetDuringUpload, AnImportOfTheDataSetsOwnValuesAfterAnUploadRequestIsWhatTheUploadLeaves) {
  Connect();
  PlugDevice(0);
  Run(true, u"first");
  std::u16string exported;
  ASSERT_EQ(dtm_.parameters->GetParameters(u"", &exported), S_OK);
  const std::vector<std::u16string> held = Values();
  PlugDevice(0x11);
  std::u16string marked;
  for (std::size_t row = 1; row < Table().size(); ++row)
    marked += (marked.empty() ? u"" : u" ") + Table()[row].name;
  StartHeldUpload(u"up");
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(dtm_.parameters->SetParameters(u"", exported, &ok), S_OK);
  EXPECT_NE(ok, VARIANT_FALSE);
  bus_.ReleaseHang(kAddress);
  WaitForUploadEnd(2);

  EXPECT_EQ(Held(), (StoredMoment{held, kDataSetValidModified, false, marked}));
}

// The frame requests a second upload while the first waits for its device; the user's offline save
// made then is made while both run, so neither store drops it.
TEST_P(DataSetDuringUpload, AnOfflineChangeIsKeptByAnUploadRequestedBeforeItThatWaitsInTheQueue) {
  Connect();
  PlugDevice(0);
  Run(true, u"first");
  PlugDevice(0x11);
  std::vector<std::u16string> expected = DeviceTexts();
  const std::u16string text = FlipBytes(Value(1), 0x22);
  expected[1] = text;
  StartHeldUpload(u"up");
  VARIANT_BOOL queued = VARIANT_FALSE;
  ASSERT_EQ(dtm_.online->UploadRequest(u"queued", u"", &queued), S_OK);
  ASSERT_NE(queued, VARIANT_FALSE);
  ASSERT_EQ(OfflineSave(text), S_OK);
  bus_.ReleaseHang(kAddress);
  WaitForUploadEnd(3);

  EXPECT_EQ(Held(), (StoredMoment{expected, kDataSetValidModified, false, Table()[1].name}));
}

// The frame saves when it hears that an upload or a download finished, while an offline save made
// during the transfer stays marked: the stream holds the state the marks give, and no control is
// told meanwhile that the data set holds all data.
TEST_P(DataSetDuringUpload, ASaveInTheFinishedNoticeHoldsTheStateTheMarksGive) {
  Connect();
  PlugDevice(0);
  Run(true, u"first");
  for (const bool upload : {true, false}) {
    SCOPED_TRACE(upload ? "upload" : "download");
    std::vector<std::uint8_t> saved;
    frame_->OnCall(Finished(upload), [&] {
      auto stream = com::ComPtr<com::CMemoryStream>(new com::CMemoryStream());
      EXPECT_EQ(dtm_.persist->Save(stream.get(), true), S_OK);
      saved = stream->bytes();
    });
    const std::size_t finished = FrameLog().Count(Finished(upload));
    StartHeldTransfer(upload, u"held");
    ASSERT_EQ(OfflineSave(FlipBytes(Value(1), 0x22)), S_OK);
    Core().GetUIManager().WaitIdle();
    const std::size_t notesBefore = control_->Updates().size();
    bus_.ReleaseHang(kAddress);
    WaitForTransferEnd(upload, finished + 1);
    frame_->OnCall(Finished(upload), nullptr);

    ASSERT_FALSE(saved.empty()) << "the frame never saved";
    const StoredMoment stored = Stored(saved);
    EXPECT_EQ(stored.marked, Table()[1].name);
    EXPECT_EQ(stored.state, kDataSetValidModified) << "the stream says all data loaded beside a mark";
    EXPECT_EQ(Held().state, kDataSetValidModified);
    Core().GetUIManager().WaitIdle();
    const auto updates = control_->Updates();
    for (std::size_t n = notesBefore; n < updates.size(); ++n)
      EXPECT_EQ(updates[n].second.find(u"allDataLoaded"), std::u16string::npos) << Narrow(updates[n].second);
  }
}

// The frame exports from another thread while uploads store the values the device changed to:
// every document holds the variables of one moment, all from before a store or all from after it.
TEST_P(DataSetDuringUpload, AnExportDuringAnUploadsStoreHoldsTheValuesOfOneMoment) {
  constexpr std::size_t kUploads = 6;
  Connect();
  PlugDevice(0);
  Run(true, u"first");
  for (std::size_t upload = 1; upload <= kUploads; ++upload) {
    SCOPED_TRACE(upload);
    const std::vector<std::u16string> before = Values();
    PlugDevice(upload % 2 == 1 ? 0x11 : 0);
    const std::vector<std::u16string> after = DeviceTexts();
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> exports{0};
    std::vector<std::vector<std::u16string>> mixed;
    std::thread exporter([&] {
      while (!stop) {
        std::u16string exported;
        if (dtm_.parameters->GetParameters(u"", &exported) != S_OK) continue;
        const std::vector<std::u16string> texts = ExportedTexts(exported);
        if (texts != before && texts != after) mixed.push_back(texts);
        ++exports;
      }
    });
    // The upload starts once the frame's thread exports, and is stored while it goes on exporting.
    EXPECT_TRUE(WaitUntil([&] { return exports > 0; }, kPatience));
    Run(true, u"up", upload + 1);
    stop = true;
    exporter.join();
    EXPECT_TRUE(mixed.empty()) << mixed.size() << " of " << exports << " exports mix two moments";
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, DataSetDuringUpload, testing::ValuesIn(FamilyDevices()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace family::test
