// What every device DTM of the family lets into its data set, reached as a frame reaches it (the
// modules through the registry, a control's requests, the parameter document, the simulated bus):
// an offline save (write 92) or an import keeps only values a device can hold, and a failed upload
// leaves the stored data set as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "com/text.h"
#include "frame/app/control_session.h"
#include "frame/host/frame_host.h"
#include "frame/host/registration.h"
#include "frame/host/simulated_devices.h"
#include "frame_test_support.h"
#include "support/device_dtm_helpers.h"
#include "xml/dom.h"

namespace frame {
namespace {

using krn::test::ReplyElements;
using krn::test::TagValue;

// How a case changes the value the control read (hex of whole bytes of the parameter's length).
struct ValueCase {
  const char* name;
  std::u16string (*offered)(const std::u16string& read);
  bool taken;
  bool changes;
};

const ValueCase kValueCases[] = {
    {"AnotherValueOfTheLength",
     [](const std::u16string& read) { return std::u16string(read.size() - 2, u'0') + u"5A"; }, true, true},
    {"NoneKeepsTheValue", [](const std::u16string&) { return std::u16string(u"None"); }, true, false},
    {"OneByteMore", [](const std::u16string& read) { return read + u"00"; }, false, false},
    {"OneByteLess", [](const std::u16string& read) { return read.substr(2); }, false, false},
    {"NotHex", [](const std::u16string& read) { return std::u16string(read.size(), u'Z'); }, false, false},
    {"Empty", [](const std::u16string&) { return std::u16string(); }, false, false},
};

// Values a KRN40 offline save takes: TargetDI1 .. DIOutDI4; a request giving more is refused.
constexpr std::size_t kKrn40OfflineSaveValues = 20;

struct DeviceCase {
  std::u16string progId;
  const ValueCase* value;
};

std::vector<DeviceCase> DeviceCases() {
  std::vector<DeviceCase> cases;
  for (const std::u16string& library : SimulatedLibraries())
    for (const ValueCase& value : kValueCases) cases.push_back({library + u".DTMCore.1", &value});
  return cases;
}

class DataSetValues : public ::testing::TestWithParam<DeviceCase> {
 protected:
  static void SetUpTestSuite() { EnsureRegistered(ModuleDirectory()); }

  void SetUp() override {
    FrameOptions options;
    options.timeout = std::chrono::milliseconds(20000);
    frame_ = std::make_unique<CFrameHost>(console_, options);
    dtm_ = &frame_->CreateNew(GetParam().progId);
    frame_->SaveProject();  // nothing is left modified
  }

  // The offline view (read 91): every device variable with its text, those of `modified` marked.
  std::vector<TagValue> OfflineView(ControlSession& session, const std::set<std::u16string>& modified = {}) {
    const auto reply = session.Request(false, 91, {});
    EXPECT_TRUE(reply.has_value());
    return reply ? ReplyElements(reply->text, modified) : std::vector<TagValue>{};
  }

  // An offline save; one the DTM takes answers every control with the data set it leaves, which
  // comes before any later read's reply.
  HRESULT Save(ControlSession& session, const std::vector<std::u16string>& values) {
    const std::size_t from = session.Control().ReplyCount();
    const HRESULT result = session.Send(true, u"92", values);
    if (result == S_OK) {
      EXPECT_TRUE(session.Control().WaitForReply([](const UiReply& reply) { return reply.code == 9100; },
                                                 from, frame_->Options().timeout,
                                                 [this] { frame_->PumpUntil([] { return true; }); }));
    }
    return result;
  }

  std::ostringstream out_;
  Console console_{out_, out_, false};
  std::unique_ptr<CFrameHost> frame_;
  DtmInstance* dtm_ = nullptr;
};

// Write 92 with the values read 91 gave, one of them changed as the case says: taken as a whole or
// refused as a whole with E_INVALIDARG, the data set then byte for byte as it was.
TEST_P(DataSetValues, AnOfflineSaveTakesOnlyValuesADeviceCanHold) {
  const ValueCase& value = *GetParam().value;
  const com::Bytes stored = frame_->CurrentDataSet(*dtm_);
  ControlSession session(*frame_, *dtm_, false);
  const std::vector<TagValue> before = OfflineView(session);
  ASSERT_FALSE(before.empty());
  std::vector<std::u16string> values;
  for (const TagValue& element : before) values.push_back(element.value);
  // A control sends the values its device's offline save takes (the KRN40's takes its first 20
  // variables, every other device's all of them), then "None" (no value given) in every attribute
  // the device's write requests carry.
  if (LibraryOfProgId(GetParam().progId) == u"KRN40DTM") values.resize(kKrn40OfflineSaveValues);
  values.resize(std::max<std::size_t>(values.size(), 40), u"None");
  // As read, every value is taken and nothing changes.
  EXPECT_EQ(Save(session, values), S_OK);
  EXPECT_EQ(frame_->CurrentDataSet(*dtm_), stored);

  values[0] = value.offered(values[0]);
  const HRESULT written = Save(session, values);
  // A value the save changed differs from the device now: the view marks it.
  const std::vector<TagValue> after = OfflineView(
      session, value.changes ? std::set<std::u16string>{before[0].tag} : std::set<std::u16string>{});
  ASSERT_EQ(after.size(), before.size());
  if (!value.taken) {
    EXPECT_EQ(written, E_INVALIDARG);
    EXPECT_EQ(frame_->CurrentDataSet(*dtm_), stored);
    EXPECT_FALSE(frame_->IsDirty(*dtm_));
  } else {
    EXPECT_EQ(written, S_OK);
  }
  EXPECT_EQ(after[0].value, value.changes ? values[0] : before[0].value);
  for (std::size_t k = 1; k < after.size(); ++k) EXPECT_EQ(after[k].value, before[k].value) << k;
}

// The same rule for the parameter document: an import is taken whole or refused whole.
TEST_P(DataSetValues, AnImportTakesOnlyValuesADeviceCanHold) {
  const ValueCase& value = *GetParam().value;
  auto parameters = dtm_->dtm.As<fdt::IDtmParameter>();
  ASSERT_TRUE(parameters);
  std::u16string exported;
  ASSERT_EQ(parameters->GetParameters(u"", &exported), S_OK);
  xml::Document document;
  ASSERT_TRUE(document.LoadXml(exported));
  // The first device variable (the one after PVTypeTRD); the tag changes too.
  xml::Node display = document.SelectNodes(u"//fdt:DtmVariable/fdt:Value/fdt:Display").at(1);
  const std::u16string read = display.GetAttribute(u"string").value_or(u"");
  display.SetAttribute(u"string", value.offered(read));
  document.SelectSingleNode(u"//DtmDevice").SetAttribute(u"fdt:tag", u"Imported");
  const com::Bytes stored = frame_->CurrentDataSet(*dtm_);

  VARIANT_BOOL ok = VARIANT_FALSE;
  parameters->SetParameters(u"", document.Xml(), &ok);
  EXPECT_EQ(ok != VARIANT_FALSE, value.taken);
  std::u16string again;
  ASSERT_EQ(parameters->GetParameters(u"", &again), S_OK);
  xml::Document reexported;
  ASSERT_TRUE(reexported.LoadXml(again));
  EXPECT_EQ(reexported.SelectNodes(u"//fdt:DtmVariable/fdt:Value/fdt:Display").at(1).GetAttribute(u"string"),
            value.changes ? value.offered(read) : read);
  if (!value.taken) {
    EXPECT_EQ(frame_->CurrentDataSet(*dtm_), stored);
  }
}

INSTANTIATE_TEST_SUITE_P(FiveDevices, DataSetValues, ::testing::ValuesIn(DeviceCases()),
                         [](const auto& info) {
                           return Narrow(LibraryOfProgId(info.param.progId)) + "_" + info.param.value->name;
                         });

class DeviceDtm : public ::testing::TestWithParam<std::u16string> {
 protected:
  static void SetUpTestSuite() { EnsureRegistered(ModuleDirectory()); }
  std::unique_ptr<CFrameHost> NewFrame() {
    FrameOptions options;
    options.timeout = std::chrono::milliseconds(20000);
    return std::make_unique<CFrameHost>(console_, options);
  }
  std::ostringstream out_;
  Console console_{out_, out_, false};
};

// An import without bus information keeps the bus address and takes the rest; an unusable bus
// address refuses the whole import.
TEST_P(DeviceDtm, AnImportWithoutBusInformationKeepsTheAddressAndTakesTheRest) {
  auto frame = NewFrame();
  DtmInstance& dtm = frame->CreateNew(GetParam() + u".DTMCore.1");
  auto parameters = dtm.dtm.As<fdt::IDtmParameter>();
  std::u16string exported;
  ASSERT_EQ(parameters->GetParameters(u"", &exported), S_OK);
  xml::Document document;
  ASSERT_TRUE(document.LoadXml(exported));
  VARIANT_BOOL ok = VARIANT_FALSE;
  document.SelectSingleNode(u"//MasterSlaveBus").SetAttribute(u"busAddress", u"17");
  parameters->SetParameters(u"", document.Xml(), &ok);
  ASSERT_NE(ok, VARIANT_FALSE);
  document.SelectSingleNode(u"//DtmDevice").SetAttribute(u"fdt:tag", u"Imported");

  document.SelectSingleNode(u"//MasterSlaveBus").SetAttribute(u"busAddress", u"300");
  ok = VARIANT_TRUE;
  parameters->SetParameters(u"", document.Xml(), &ok);
  EXPECT_EQ(ok, VARIANT_FALSE);

  xml::Node bus = document.SelectSingleNode(u"//BusInformation");
  ASSERT_TRUE(bus);
  bus.Parent().RemoveChild(bus);
  // The last device variable gets another value of its length: the import must take it too.
  const auto variables = document.SelectNodes(u"//fdt:DtmVariable");
  ASSERT_GE(variables.size(), 2u);
  const std::u16string name = variables.back().GetAttribute(u"name").value_or(u"");
  xml::Node display = variables.back().SelectSingleNode(u".//fdt:Display");
  const std::u16string held = display.GetAttribute(u"string").value_or(u"");
  ASSERT_FALSE(held.empty());
  const std::u16string offered(held.size(), held[0] == u'A' ? u'B' : u'A');
  display.SetAttribute(u"string", offered);
  ok = VARIANT_FALSE;
  parameters->SetParameters(u"", document.Xml(), &ok);
  EXPECT_NE(ok, VARIANT_FALSE);
  std::u16string again;
  ASSERT_EQ(parameters->GetParameters(u"", &again), S_OK);
  xml::Document reexported;
  ASSERT_TRUE(reexported.LoadXml(again));
  EXPECT_EQ(reexported.SelectSingleNode(u"//MasterSlaveBus").GetAttribute(u"busAddress"), u"17");
  EXPECT_EQ(reexported.SelectSingleNode(u"//DtmDevice").GetAttribute(u"fdt:tag"), u"Imported");
  EXPECT_EQ(reexported.SelectSingleNode(u"//fdt:DtmVariable[@name='" + name + u"']//fdt:Display")
                .GetAttribute(u"string"),
            offered)
      << Narrow(name);
}

// Reads the device cannot answer fail the upload, and the stored data set stays byte for byte.
TEST_P(DeviceDtm, AFailedUploadLeavesTheStoredDataSetAsItWas) {
  auto frame = NewFrame();
  DtmInstance& dtm = frame->CreateNew(GetParam() + u".DTMCore.1");
  frame->SaveProject();
  const com::Bytes stored = frame->CurrentDataSet(dtm);
  frame->SetCommunication(dtm);
  frame->Bus().AnswerReadsWith(0, u"not hex");
  EXPECT_FALSE(frame->Upload(dtm));
  frame->PumpUntil([] { return false; }, std::chrono::milliseconds(50));  // what might still come
  EXPECT_EQ(frame->CurrentDataSet(dtm), stored);
  EXPECT_FALSE(frame->IsDirty(dtm));
  EXPECT_TRUE(frame->Site().SaveRequests().empty());
  frame->Bus().ClearInjection(0);
  EXPECT_TRUE(frame->Upload(dtm));
}

INSTANTIATE_TEST_SUITE_P(FiveDevices, DeviceDtm, ::testing::ValuesIn(SimulatedLibraries()),
                         [](const auto& info) { return Narrow(info.param); });

}  // namespace
}  // namespace frame
