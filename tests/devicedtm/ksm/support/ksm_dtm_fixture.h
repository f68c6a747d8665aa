// A KSM DTM instance as a frame and a control drive it: created through CDTMCore, given a new data
// set for its device type, on a simulated channel above a simulated device at bus address 0 (the
// address of a new instance), with a recording frame that places its progress reports among the
// device's accesses and a registered recording control. `Impl` is the DTM's CDTMCoreImpl.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "com/object.h"
#include "com/text.h"
#include "devicedtm/family/page_set.h"
#include "dtmbase/apartment.h"
#include "dtmbase/dtm_core.h"
#include "dtmbase/persistence/data_set_state.h"
#include "dtmbase/persistence/persistence_manager.h"
#include "dtmbase/ui_manager.h"
#include "ksm_support.h"
#include "simulator/bus/simulated_bus.h"
#include "simulator/channel/simulated_channel.h"
#include "support/device_dtm_helpers.h"
#include "support/recording_control.h"

namespace ksm::test {

using Update = std::pair<long, std::u16string>;

template <class Impl>
class KsmDtmTest : public testing::Test {
 public:
  using Dtm = CDTMCore<Impl>;

 protected:
  static constexpr std::uint8_t kAddress = 0;
  static constexpr std::size_t kReadValues = 13;
  static constexpr std::size_t kWriteValues = 22;

  explicit KsmDtmTest(const sim::DeviceProfile& profile)
      : frame_(new ProgressPlacingFrame(bus_, kAddress)),
        control_(new krn::test::RecordingControl("control")) {
    bus_.Plug(kAddress, profile);
    channel_ = sim::CSimulatedChannel::Create(bus_);
    dtm_ = CreateNew(frame_.get(), u"KSM_1");
    if (!dtm_) return;
    EXPECT_TRUE(control_->RegisterWith(*dtm_));
  }

  ~KsmDtmTest() override { Release(dtm_, frame_.get()); }

  // A new instance as a frame sets it up: IPersistStreamInit InitNew, Environment, IDtm InitNew with
  // the device's type, Config. Null (and a failed test) when a step failed.
  static com::ComPtr<Dtm> CreateNew(fdt::IFdtContainer* frame, const std::u16string& systemTag) {
    com::ComPtr<Dtm> dtm = CreateDtm();
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_TRUE(dtm);
    if (!dtm || dtm->InitNew() != S_OK || dtm->Environment(systemTag, frame, &ok) != S_OK || !ok) return {};
    EXPECT_EQ(dtm->InitNew(DeviceTypeText(std::u16string(dtm->Core().Identity().model)), &ok), S_OK);
    EXPECT_NE(ok, VARIANT_FALSE);
    EXPECT_EQ(dtm->Config(u"", &ok), S_OK);
    return ok ? dtm : com::ComPtr<Dtm>();
  }

  // A DTM object as the class factory makes it.
  static com::ComPtr<Dtm> CreateDtm() {
    static const char anchor = 0;  // any address inside this program stands for the module
    return krn::test::CreateDeviceDtm<Dtm>(&anchor);
  }

  // Releases the communication (waiting for the prepared notice) and the instance.
  static void Release(com::ComPtr<Dtm>& dtm, krn::test::RecordingFrame* frame) {
    krn::test::ReleaseDeviceDtm(dtm, frame->Log());
  }

  Impl& Core() { return dtm_->Core(); }
  std::u16string Value(std::size_t row) { return Core().DataSetVariable(row).GetValue(); }

  // SetCommunication; with `waitConnected` until the connect command opened the device connection.
  void Connect(bool waitConnected = true) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(dtm_->SetCommunication(channel_.get(), &ok), S_OK);
    if (!waitConnected) return;
    ASSERT_TRUE(WaitUntil([&] { return Core().GetStateText() == u"Connected"; })) << "no device connection";
    WaitForWorker();
    bus_.ClearAccessLogs();
  }

  HRESULT Read(const std::u16string& code, const std::vector<std::u16string>& values = {}) {
    std::u16string reply;
    return dtm_->RequestRead(code, RequestDocument(values, kReadValues), &reply);
  }
  HRESULT Write(const std::u16string& code, const std::vector<std::u16string>& values = {}) {
    std::u16string reply;
    return dtm_->RequestWrite(code, RequestDocument(values, kWriteValues), &reply);
  }
  // Runs one page command and answers its reply (the control's one new note).
  Update ReadPage(const std::u16string& code, const std::vector<std::u16string>& values = {}) {
    EXPECT_EQ(Read(code, values), S_OK);
    return NextUpdate();
  }
  Update WritePage(const std::u16string& code, const std::vector<std::u16string>& values = {}) {
    EXPECT_EQ(Write(code, values), S_OK);
    return NextUpdate();
  }
  // The control's next note; a test fails when none comes.
  Update NextUpdate() {
    EXPECT_TRUE(WaitUntil([&] { return PageUpdates().size() > seen_; })) << "no reply";
    const auto updates = PageUpdates();
    if (updates.size() <= seen_) return {-1, u"no reply"};
    return updates[seen_++];
  }
  // The control's notes but the base library's status notes (code 1), once all queued are delivered.
  std::vector<Update> PageUpdates() {
    Core().GetUIManager().WaitIdle();
    std::vector<Update> updates;
    for (const Update& update : control_->Updates())
      if (update.first != 1) updates.push_back(update);
    return updates;
  }
  // The notes (status notes aside) that came after those the test has taken.
  std::vector<Update> NewUpdates() {
    const auto updates = PageUpdates();
    return {updates.begin() + static_cast<std::ptrdiff_t>(std::min(seen_, updates.size())), updates.end()};
  }
  // Waits until every command queued so far has run (a queued online-state read answers last).
  void WaitForWorker() {
    const std::size_t before = PageUpdates().size();
    ASSERT_EQ(Read(u"0"), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return PageUpdates().size() > before; }));
    seen_ = PageUpdates().size();
  }

  // The accesses that reached the slave since the last call.
  std::vector<Access> TakeAccesses() {
    const auto log = bus_.AccessLog(kAddress);
    bus_.ClearAccessLogs();
    return Accesses(log);
  }
  // Checks that `log` holds exactly the expected accesses, writes with their values (an "A<n>" value
  // is the request's attribute n).
  void ExpectAccesses(const std::vector<sim::AccessRecord>& log, const std::vector<ExpectedAccess>& expected,
                      const std::vector<std::u16string>& attributes = {}) {
    ASSERT_EQ(log.size(), expected.size());
    for (std::size_t k = 0; k < log.size(); ++k) {
      const Access actual = Accesses({log[k]}).front();
      EXPECT_EQ(actual, expected[k].access) << "access " << k;
      if (!expected[k].access.write) continue;
      std::u16string value = com::FromUtf8(expected[k].value);
      if (!value.empty() && value[0] == u'A')
        value = attributes.at(std::stoul(expected[k].value.substr(1)) - 1);
      EXPECT_EQ(com::BytesToHex(log[k].bytes), value) << "access " << k;
      EXPECT_EQ(log[k].status, sim::BusStatus::Ok) << "access " << k << ": the device refused the write";
    }
  }

  // Runs read page `code` on the connected device: its accesses are `accesses` (null: one read per
  // row in row order), its reply code x 100 and its rows the expected tags with the device's values.
  void ExpectReadPage(int code, const char* rows, const char* accesses,
                      const std::vector<std::u16string>& attributes = {}) {
    const auto expectedRows = ParseRows(rows);
    ExpectReadPage(code, expectedRows, accesses ? ParseAccesses(accesses) : ReadsOf(expectedRows),
                   attributes);
  }
  void ExpectReadPage(int code, const std::vector<ExpectedRow>& rows,
                      const std::vector<ExpectedAccess>& accesses,
                      const std::vector<std::u16string>& attributes = {}) {
    bus_.ClearAccessLogs();
    const Update reply = ReadPage(com::FormatDecimal(code), attributes);
    const auto log = bus_.AccessLog(kAddress);
    ExpectAccesses(log, accesses);
    EXPECT_EQ(reply.first, code * 100);
    // A row shows what the device answered: the n-th row of an address its n-th read (the entries of
    // a table differ from read to read), else the parameter as it stands.
    std::map<std::pair<int, int>, std::vector<std::u16string>> answers;
    for (const sim::AccessRecord& record : log)
      if (record.kind == sim::AccessKind::Read && record.status == sim::BusStatus::Ok)
        answers[{record.slot, record.index}].push_back(com::BytesToHex(record.bytes));
    std::map<std::pair<int, int>, std::size_t> shown;
    const auto elements = ReplyElements(reply.second);
    ASSERT_EQ(elements.size(), rows.size());
    for (std::size_t k = 0; k < elements.size(); ++k) {
      EXPECT_EQ(elements[k].tag, rows[k].tag) << "row " << k;
      const std::pair<int, int> address{rows[k].slot, rows[k].index};
      const std::size_t n = shown[address]++;
      const auto& read = answers[address];
      EXPECT_EQ(elements[k].value, n < read.size() ? read[n] : SlaveValue(rows[k].slot, rows[k].index))
          << "row " << k;
    }
  }

  // Runs write page `code` with `attributes`: its writes are `writes` and it answers (0, "").
  void ExpectWritePage(int code, const char* writes, const std::vector<std::u16string>& attributes) {
    ExpectWritePage(code, ParseAccesses(writes), attributes);
  }
  // Each value a write sends ("A<n>") goes as a control sends it: fitted to its parameter's length.
  void ExpectWritePage(int code, const std::vector<ExpectedAccess>& writes,
                       std::vector<std::u16string> attributes) {
    // A value beyond those the page takes refuses the request: those go as "None".
    const auto taken = static_cast<std::size_t>(family::pages::LastWriteAttribute(Core().Pages(), code));
    for (std::size_t n = taken; n < attributes.size(); ++n) attributes[n] = u"None";
    std::vector<bool> fitted(attributes.size(), false);
    for (const ExpectedAccess& write : writes) {
      if (write.value.empty() || write.value[0] != 'A') continue;
      const std::size_t n = std::stoul(write.value.substr(1)) - 1;
      const auto value = bus_.Value(kAddress, static_cast<std::uint8_t>(write.access.slot),
                                    static_cast<std::uint8_t>(write.access.index));
      if (n >= attributes.size() || fitted[n] || !value) continue;
      attributes[n] = krn::test::FitHex(attributes[n], value->size());
      fitted[n] = true;
    }
    bus_.ClearAccessLogs();
    EXPECT_EQ(WritePage(com::FormatDecimal(code), attributes), (Update{0, u""}));
    ExpectAccesses(bus_.AccessLog(kAddress), writes, attributes);
  }

  // --- Whole-set transfers
  // Queues a transfer as the frame's IDtmOnlineParameter does; answers the request's result.
  bool RequestUpload(const std::u16string& invokeId) { return krn::test::RequestUpload(*dtm_, invokeId); }
  bool RequestDownload(const std::u16string& invokeId) { return krn::test::RequestDownload(*dtm_, invokeId); }
  // Waits until the frame has the finished notice and the run has left the library's access lock.
  void WaitFinished(const std::string& method) {
    ASSERT_TRUE(frame_->Log().WaitFor(method)) << method << " did not come";
    std::mutex& lock = Core().Identity().accessLock();
    ASSERT_TRUE(WaitUntil([&] {
      if (!lock.try_lock()) return false;
      lock.unlock();
      return true;
    })) << "the access lock stays held";
  }
  // The arguments of each finished notice of the method: invoke id, success "1" or "0".
  std::vector<std::vector<std::u16string>> Finished(const std::string& method) {
    std::vector<std::vector<std::u16string>> notices;
    for (const krn::test::RecordedCall& call : frame_->Log().CallsOf(method)) notices.push_back(call.args);
    return notices;
  }
  // The access a transfer makes to data-set row `row`'s parameter, and the device's value there.
  Access AccessOf(std::size_t row, bool write) {
    const auto& address = *Core().Identity().dataSet()[row].address;
    return {write, address.slot, address.index};
  }
  std::u16string DeviceValue(std::size_t row) {
    const auto& address = *Core().Identity().dataSet()[row].address;
    return SlaveValue(address.slot, address.index);
  }
  // An upload on the connected device that succeeds: it reads the data-set rows in `order` with the
  // reports `progress`, stores each value the device holds, answers the controls once with every
  // row, reports success and leaves the data set loaded.
  void ExpectUploadSucceeds(const std::vector<std::size_t>& order,
                            const std::vector<ProgressReport>& progress) {
    ASSERT_TRUE(RequestUpload(u"up-1"));
    WaitFinished("OnUploadFinished");
    std::vector<Access> expected;
    for (std::size_t row : order) expected.push_back(AccessOf(row, false));
    EXPECT_EQ(TakeAccesses(), expected);
    EXPECT_EQ(frame_->Reports(), progress);
    const auto replies = NewUpdates();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].first, 9100);
    const auto elements = ReplyElements(replies[0].second);
    const auto& table = Core().Identity().dataSet();
    ASSERT_EQ(elements.size(), table.size() - 1);
    for (std::size_t row = 1; row < table.size(); ++row) {
      EXPECT_EQ(elements[row - 1], (TagValue{table[row].name, DeviceValue(row)}));
      EXPECT_EQ(Value(row), DeviceValue(row)) << row;
    }
    EXPECT_EQ(Finished("OnUploadFinished"), (std::vector<std::vector<std::u16string>>{{u"up-1", u"1"}}));
    EXPECT_EQ(frame_->Log().Count("OnErrorMessage"), 0u);
    EXPECT_EQ(Core().GetPersistenceManager().GetDataSetState(), kDataSetAllDataLoaded);
    ExpectEndedCleanly();
  }
  // A download on the connected device that succeeds: it writes every data-set row in its order with
  // the reports `progress`, the device then holds the data set, no control is answered, success.
  void ExpectDownloadSucceeds(const std::vector<ProgressReport>& progress) {
    ASSERT_TRUE(RequestDownload(u"down-1"));
    WaitFinished("OnDownloadFinished");
    const std::size_t rows = Core().Identity().dataSet().size();
    std::vector<Access> expected;
    for (std::size_t row = 1; row < rows; ++row) expected.push_back(AccessOf(row, true));
    EXPECT_EQ(TakeAccesses(), expected);
    for (std::size_t row = 1; row < rows; ++row) EXPECT_EQ(DeviceValue(row), Value(row)) << row;
    EXPECT_EQ(frame_->Reports(), progress);
    EXPECT_EQ(Finished("OnDownloadFinished"), (std::vector<std::vector<std::u16string>>{{u"down-1", u"1"}}));
    EXPECT_EQ(Core().GetPersistenceManager().GetDataSetState(), kDataSetAllDataLoaded);
    EXPECT_TRUE(NewUpdates().empty());
    ExpectEndedCleanly();
  }
  // A failed transfer: the error message, then the exclamation dialog with the title and the long
  // text, then the finished notice with false; the data-set state is not allDataLoaded.
  void ExpectFailure(const std::string& finishedMethod, const std::u16string& errorMessage,
                     const std::u16string& userMessage, const std::u16string& invokeId) {
    std::vector<std::string> outcome;
    for (const krn::test::RecordedCall& call : frame_->Log().Calls())
      if (call.method == "OnErrorMessage" || call.method == "UserDialog" || call.method == finishedMethod)
        outcome.push_back(call.method);
    EXPECT_EQ(outcome, (std::vector<std::string>{"OnErrorMessage", "UserDialog", finishedMethod}));
    const auto errors = frame_->Log().CallsOf("OnErrorMessage");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].args.at(1), errorMessage);
    const auto dialogs = frame_->Log().CallsOf("UserDialog");
    ASSERT_EQ(dialogs.size(), 1u);
    const std::u16string& message = dialogs[0].args.at(1);
    for (const std::u16string& part :
         {std::u16string(u"Zodidivu RAD"), userMessage, std::u16string(u"messageExclamation")})
      EXPECT_NE(message.find(part), std::u16string::npos) << Narrow(part);
    EXPECT_EQ(Finished(finishedMethod), (std::vector<std::vector<std::u16string>>{{invokeId, u"0"}}));
    EXPECT_NE(Core().GetPersistenceManager().GetDataSetState(), kDataSetAllDataLoaded);
  }
  // After every run: the communicating flag back off and the data-set lock given back.
  void ExpectEndedCleanly() {
    EXPECT_FALSE(Core().GetPersistenceManager().IsLockHeld());
    Core().GetUIManager().WaitIdle();
    std::vector<std::u16string> communicating;
    for (const auto& [code, text] : control_->Updates())
      if (code == 1 && text.find(u"isCommunicating") != std::u16string::npos) communicating.push_back(text);
    EXPECT_EQ(communicating, (std::vector<std::u16string>{u"<DTMInfo isCommunicating='1' />",
                                                          u"<DTMInfo isCommunicating='0' />"}));
  }

  // The slave's current value of a parameter as hex text.
  std::u16string SlaveValue(int slot, int index) {
    const auto value =
        bus_.Value(kAddress, static_cast<std::uint8_t>(slot), static_cast<std::uint8_t>(index));
    EXPECT_TRUE(value.has_value()) << "the profile lacks (" << slot << ", " << index << ")";
    return value ? com::BytesToHex(*value) : u"";
  }

  sim::CSimulatedBus bus_;
  com::ComPtr<sim::CSimulatedChannel> channel_;
  com::ComPtr<ProgressPlacingFrame> frame_;
  com::ComPtr<Dtm> dtm_;
  com::ComPtr<krn::test::RecordingControl> control_;
  std::size_t seen_ = 0;
};

}  // namespace ksm::test
