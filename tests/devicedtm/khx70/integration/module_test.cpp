// KHX70PPDTM as a frame meets it: the module registers its class as a device DTM, and the frame
// creates it by ProgID through the registry.
#include <gtest/gtest.h>

#include "com/registry.h"
#include "com/stream.h"
#include "dtmbase/apartment.h"
#include "fdt/dtm.h"
#include "fdt/persist.h"
#include "support/recording_frame.h"
#include "xml/dom.h"

namespace {

constexpr char16_t kProgId[] = u"KHX70PPDTM.DTMCore.1";
constexpr char kClassId[] = "D9015974-6624-47E3-BD80-B6C41ABB6D7E";

class Khx70Module : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(com::RegisterModule(KHX70PPDTM_MODULE), S_OK); }
};

TEST_F(Khx70Module, RegistersDTMCoreAsADeviceDtm) {
  com::Registry registry;
  const auto entry = registry.FindByProgId(kProgId);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->clsid, com::MakeGuid(kClassId));
  EXPECT_EQ(entry->versionIndependentProgId, u"KHX70PPDTM.DTMCore");
  EXPECT_EQ(entry->name, u"DTMCore");
  EXPECT_EQ(entry->categories, (std::vector<com::GUID>{com::CATID_FDT_DTM, com::CATID_FDT_DEVICE_DTM}));
}

TEST_F(Khx70Module, AFrameCreatesANewInstanceByProgIdFromItsOwnDeviceType) {
  auto frame = com::ComPtr<krn::test::RecordingFrame>(new krn::test::RecordingFrame());
  HRESULT hr = E_FAIL;
  com::ComPtr<fdt::IDtm> dtm = com::CreateInstance<fdt::IDtm>(std::u16string(kProgId), &hr);
  ASSERT_EQ(hr, S_OK);
  ASSERT_TRUE(dtm);
  auto persist = dtm.As<fdt::IPersistStreamInit>();
  auto information = dtm.As<fdt::IDtmInformation>();
  ASSERT_TRUE(persist && information);
  std::u16string info;
  ASSERT_EQ(information->GetInformation(u"", &info), S_OK);
  xml::Document document;
  ASSERT_TRUE(document.LoadXml(info));
  const std::u16string deviceType = document.SelectSingleNode(u"//fdt:DtmDeviceType").Xml();
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(persist->InitNew(), S_OK);
  ASSERT_EQ(dtm->Environment(u"DTM1", frame.get(), &ok), S_OK);
  ASSERT_EQ(dtm->InitNew(deviceType, &ok), S_OK);
  ASSERT_NE(ok, VARIANT_FALSE);
  ASSERT_EQ(dtm->Config(u"", &ok), S_OK);

  // Saved and loaded into a second instance, it exports its 27 variables and its tag.
  auto stream = com::ComPtr<com::CMemoryStream>(new com::CMemoryStream());
  ASSERT_EQ(persist->Save(stream.get(), true), S_OK);
  com::ComPtr<fdt::IDtm> restored = com::CreateInstance<fdt::IDtm>(std::u16string(kProgId));
  ASSERT_TRUE(restored);
  auto copy = com::ComPtr<com::CMemoryStream>(new com::CMemoryStream(stream->bytes()));
  ASSERT_EQ(restored.As<fdt::IPersistStreamInit>()->Load(copy.get()), S_OK);
  ASSERT_EQ(restored->Environment(u"DTM2", frame.get(), &ok), S_OK);
  std::u16string parameters;
  ASSERT_EQ(restored.As<fdt::IDtmParameter>()->GetParameters(u"", &parameters), S_OK);
  xml::Document exported;
  ASSERT_TRUE(exported.LoadXml(parameters));
  EXPECT_EQ(exported.SelectNodes(u"//fdt:DtmVariable").size(), 27u);
  EXPECT_EQ(exported.SelectSingleNode(u"//DtmDevice/@fdt:tag").Text(), u"KHX70-PP");

  for (auto* instance : {dtm.get(), restored.get()}) ASSERT_EQ(instance->PrepareToRelease(&ok), S_OK);
  PumpApartment();
  EXPECT_EQ(frame->Log().Count("OnPreparedToRelease"), 2u);
}

}  // namespace
