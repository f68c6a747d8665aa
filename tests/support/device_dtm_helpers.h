// What the tests of every device DTM of the family need beside the recording frame and control: the
// device type a frame passes to InitNew, request documents as a control writes them, the elements of
// a ViewData reply, waiting, and a frame that notes where each progress report falls between the
// device accesses of a simulated slave; and the frame's steps that create, set up and release an
// instance.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "com/object.h"
#include "com/stream.h"
#include "devicedtm/family/data_set_variable.h"
#include "dtmbase/apartment.h"
#include "fdt/dtm.h"
#include "fdt/persist.h"
#include "simulator/bus/simulated_bus.h"
#include "support/recording_frame.h"

namespace krn::test {

// Whole-set transfers queued as the frame's IDtmOnlineParameter asks for them; the request's result.
template <class Dtm>
bool RequestUpload(Dtm& dtm, const std::u16string& invokeId) {
  VARIANT_BOOL result = VARIANT_FALSE;
  EXPECT_EQ(dtm.UploadRequest(invokeId, u"", &result), S_OK);
  return result != VARIANT_FALSE;
}
template <class Dtm>
bool RequestDownload(Dtm& dtm, const std::u16string& invokeId) {
  VARIANT_BOOL result = VARIANT_FALSE;
  EXPECT_EQ(dtm.DownloadRequest(invokeId, u"", &result), S_OK);
  return result != VARIANT_FALSE;
}

template <class Condition>
bool WaitUntil(Condition&& condition, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A device DTM object (a CDTMCore) as its class factory makes it, `anchor` (any address inside the
// test program) standing for the module; null when creation failed.
template <class Dtm>
com::ComPtr<Dtm> CreateDeviceDtm(const void* anchor) {
  void* out = nullptr;
  if (FAILED(Dtm::Create(anchor, fdt::IDtm::kIid, &out)) || !out) return {};
  return com::ComPtr<Dtm>::Attach(static_cast<Dtm*>(static_cast<fdt::IDtm*>(out)));
}

// The frame's road for a new device up to the point where it may set the communication: a fresh
// data set, the environment, the device type, the configuration.
template <class Dtm>
void StartNewDevice(Dtm& dtm, const std::u16string& systemTag, fdt::IFdtContainer* frame,
                    const std::u16string& deviceType) {
  VARIANT_BOOL ok = VARIANT_FALSE;
  EXPECT_EQ(static_cast<fdt::IPersistStreamInit&>(dtm).InitNew(), S_OK);
  EXPECT_EQ(dtm.Environment(systemTag, frame, &ok), S_OK);
  EXPECT_EQ(dtm.InitNew(deviceType, &ok), S_OK);
  EXPECT_NE(ok, VARIANT_FALSE);
  EXPECT_EQ(dtm.Config(u"", &ok), S_OK);
}

// PrepareToReleaseCommunication, the frame's prepared notice, ReleaseCommunication.
template <class Dtm>
void ReleaseCommunication(Dtm& dtm, const CallLog& frameLog) {
  const std::size_t before = frameLog.Count("OnPreparedToReleaseCommunication");
  VARIANT_BOOL ok = VARIANT_FALSE;
  EXPECT_EQ(dtm.PrepareToReleaseCommunication(&ok), S_OK);
  EXPECT_TRUE(frameLog.WaitFor("OnPreparedToReleaseCommunication", before + 1));
  EXPECT_EQ(dtm.ReleaseCommunication(&ok), S_OK);
}

// The frame's end of an instance: the communication released when one is set, PrepareToRelease and
// its notice delivered, the last reference dropped.
template <class Dtm>
void ReleaseDeviceDtm(com::ComPtr<Dtm>& dtm, const CallLog& frameLog) {
  if (!dtm) return;
  if (dtm->Core().GetCommunication()) ReleaseCommunication(*dtm, frameLog);
  VARIANT_BOOL ok = VARIANT_FALSE;
  dtm->PrepareToRelease(&ok);
  PumpApartment();
  dtm.reset();
}

// What a failed upload must leave exactly as it found it: the stream a save would write, each
// data-set variable's modified mark and the data-set state. Taking it changes nothing.
struct DataSetSnapshot {
  std::vector<std::uint8_t> stream;
  std::vector<bool> modified;
  std::uint32_t state = 0;
  bool operator==(const DataSetSnapshot&) const = default;
};
template <class Dtm>
DataSetSnapshot TakeSnapshot(Dtm& dtm) {
  DataSetSnapshot snapshot;
  auto stream = com::ComPtr<com::CMemoryStream>(new com::CMemoryStream());
  EXPECT_EQ(dtm.Save(stream.get(), false), S_OK);
  snapshot.stream = stream->bytes();
  for (const auto& variable : dtm.Core().Variables()) snapshot.modified.push_back(variable.IsDirty());
  snapshot.state = dtm.Core().GetPersistenceManager().GetDataSetState();
  return snapshot;
}

// The frame saves the project: afterwards nothing of the DTM counts as modified.
template <class Dtm>
void SaveProject(Dtm& dtm) {
  auto stream = com::ComPtr<com::CMemoryStream>(new com::CMemoryStream());
  EXPECT_EQ(dtm.Save(stream.get(), true), S_OK);
}

// Each variable of a data-set table has a byte length; its default has that length, and so has the
// parameter the simulated device of `profile` holds at the variable's address.
void ExpectDataSetLengths(const std::vector<DataSetVariable>& table, const sim::DeviceProfile& profile);

// The device type text the frame passes to InitNew for a device named `name`.
std::u16string DeviceTypeText(const std::u16string& name, const std::u16string& date = u"2020-01-01");

// `text`, hex of whole bytes, repeated or cut to `bytes` bytes: a value a parameter of that length
// takes, as distinct from another as the texts' first bytes are.
std::u16string FitHex(std::u16string_view text, std::size_t bytes);

// A write page's case as a control sends it: each text a write sends (`text` of each of `writes`,
// which name their slot and index) fitted to the length of the device's parameter it goes to, in
// the write as in the first attribute not yet fitted that holds that text.
template <class Write>
void FitWrites(const sim::CSimulatedSlave& device, std::vector<std::u16string>& attributes,
               std::vector<Write>& writes, std::u16string Write::*text) {
  std::vector<bool> fitted(attributes.size(), false);
  for (Write& w : writes) {
    const sim::SlaveParameter* parameter =
        device.Find(static_cast<std::uint8_t>(w.slot), static_cast<std::uint8_t>(w.index));
    if (!parameter) continue;
    const std::u16string value = FitHex(w.*text, parameter->value.size());
    for (std::size_t k = 0; k < attributes.size(); ++k) {
      if (fitted[k] || attributes[k] != w.*text) continue;
      attributes[k] = value;
      fitted[k] = true;
      break;
    }
    w.*text = value;
  }
}

// A request document whose Attribute1..Attribute`count` hold `values`, "None" after them.
std::u16string RequestDocument(const std::vector<std::u16string>& values, std::size_t count);

// One element of a ViewData reply.
struct TagValue {
  std::u16string tag;
  std::u16string value;
  bool operator==(const TagValue&) const = default;
};
void PrintTo(const TagValue& element, std::ostream* out);

// The elements of a read reply in order. Every element must carry exactly tag, value, enabled "1"
// and modified, and no unit; a test fails otherwise. Modified is "1" exactly for the tags of
// `modified` (the offline view's variables that differ from the device), else "0".
std::vector<TagValue> ReplyElements(const std::u16string& document,
                                    const std::set<std::u16string>& modified = {});

// The arguments of each call of `method` in the log, in order (a finished notice: invoke id and
// success "1" or "0").
std::vector<std::vector<std::u16string>> CallArguments(const CallLog& log, const std::string& method);
// The calls that tell a whole-set transfer's outcome, in order: error messages, user dialogs and the
// finished notices of `finishedMethod`.
std::vector<std::string> OutcomeCalls(const CallLog& log, const std::string& finishedMethod);
// Waits until the log holds `count` calls of `method` and `lock` (the DTM library's device lock,
// which a transfer leaves after its finished notice) is free again.
bool WaitForTransferEnd(const CallLog& log, const std::string& method, std::size_t count, std::mutex& lock);

struct ProgressReport {
  int percent = 0;
  std::size_t accessesBefore = 0;  // device accesses logged when the report came
  bool operator==(const ProgressReport&) const = default;
};

class ProgressPlacingFrame : public RecordingFrame {
 public:
  ProgressPlacingFrame(const sim::CSimulatedBus& bus, std::uint8_t address) : bus_(bus), address_(address) {}
  HRESULT OnProgress(const std::u16string& systemTag, const std::u16string& title, short percent,
                     VARIANT_BOOL show) override;
  std::vector<ProgressReport> Reports() const;

 private:
  const sim::CSimulatedBus& bus_;
  const std::uint8_t address_;
  mutable std::mutex mutex_;
  std::vector<ProgressReport> reports_;
};

}  // namespace krn::test
