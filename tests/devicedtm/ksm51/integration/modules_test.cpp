// KSM50PDTM and KSM51PDTM as a frame meets them, both in one process: each module registers its
// class as a device DTM, and the frame creates instances by ProgID, sets them up with the device
// type of their own information document, and restores their data sets.
#include <gtest/gtest.h>

#include "com/registry.h"
#include "com/stream.h"
#include "com/text.h"
#include "dtmbase/apartment.h"
#include "fdt/dtm.h"
#include "fdt/persist.h"
#include "support/recording_frame.h"
#include "xml/dom.h"

namespace {

struct Module {
  const char* file;
  const char16_t* library;
  const char* classId;
  const char16_t* model;
  std::size_t exportedVariables;
};

const Module kModules[] = {
    {KSM50PDTM_MODULE, u"KSM50PDTM", "37309264-E5D8-4203-AD91-C61982888B98", u"KSM50-P", 23},
    {KSM51PDTM_MODULE, u"KSM51PDTM", "52ABA078-D705-4717-954B-4575568A7EA2", u"KSM51-P", 14},
};

class KsmModules : public testing::TestWithParam<Module> {
 protected:
  static void SetUpTestSuite() {
    for (const Module& module : kModules) ASSERT_EQ(com::RegisterModule(module.file), S_OK);
  }
  static std::u16string ProgId() { return std::u16string(GetParam().library) + u".DTMCore.1"; }
};

TEST_P(KsmModules, RegistersDTMCoreAsADeviceDtm) {
  com::Registry registry;
  const auto entry = registry.FindByProgId(ProgId());
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->clsid, com::MakeGuid(GetParam().classId));
  EXPECT_EQ(entry->versionIndependentProgId, std::u16string(GetParam().library) + u".DTMCore");
  EXPECT_EQ(entry->categories, (std::vector<com::GUID>{com::CATID_FDT_DTM, com::CATID_FDT_DEVICE_DTM}));
}

TEST_P(KsmModules, AFrameCreatesAnInstanceByProgIdAndRestoresItsDataSet) {
  auto frame = com::ComPtr<krn::test::RecordingFrame>(new krn::test::RecordingFrame());
  com::ComPtr<fdt::IDtm> dtm = com::CreateInstance<fdt::IDtm>(ProgId());
  ASSERT_TRUE(dtm);
  auto persist = dtm.As<fdt::IPersistStreamInit>();
  std::u16string info;
  ASSERT_EQ(dtm.As<fdt::IDtmInformation>()->GetInformation(u"", &info), S_OK);
  xml::Document document;
  ASSERT_TRUE(document.LoadXml(info));
  const std::u16string deviceType = document.SelectSingleNode(u"//fdt:DtmDeviceType").Xml();
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(persist->InitNew(), S_OK);
  ASSERT_EQ(dtm->Environment(u"DTM1", frame.get(), &ok), S_OK);
  ASSERT_EQ(dtm->InitNew(deviceType, &ok), S_OK);
  ASSERT_NE(ok, VARIANT_FALSE);
  ASSERT_EQ(dtm->Config(u"", &ok), S_OK);

  auto stream = com::ComPtr<com::CMemoryStream>(new com::CMemoryStream());
  ASSERT_EQ(persist->Save(stream.get(), true), S_OK);
  com::ComPtr<fdt::IDtm> restored = com::CreateInstance<fdt::IDtm>(ProgId());
  ASSERT_TRUE(restored);
  auto copy = com::ComPtr<com::CMemoryStream>(new com::CMemoryStream(stream->bytes()));
  ASSERT_EQ(restored.As<fdt::IPersistStreamInit>()->Load(copy.get()), S_OK);
  ASSERT_EQ(restored->Environment(u"DTM2", frame.get(), &ok), S_OK);
  std::u16string parameters;
  ASSERT_EQ(restored.As<fdt::IDtmParameter>()->GetParameters(u"", &parameters), S_OK);
  xml::Document exported;
  ASSERT_TRUE(exported.LoadXml(parameters));
  EXPECT_EQ(exported.SelectNodes(u"//fdt:DtmVariable").size(), GetParam().exportedVariables);
  EXPECT_EQ(exported.SelectSingleNode(u"//DtmDevice/@fdt:tag").Text(), GetParam().model);

  for (auto* instance : {dtm.get(), restored.get()}) ASSERT_EQ(instance->PrepareToRelease(&ok), S_OK);
  PumpApartment();
  EXPECT_EQ(frame->Log().Count("OnPreparedToRelease"), 2u);
}

INSTANTIATE_TEST_SUITE_P(BothDevices, KsmModules, testing::ValuesIn(kModules),
                         [](const auto& info) { return Narrow(info.param.library); });

}  // namespace
