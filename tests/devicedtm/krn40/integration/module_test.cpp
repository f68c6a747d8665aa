// KRN40DTM as a frame meets it: the module registers its class, the frame creates it by ProgID
// through the registry and drives a new instance through its FDT interfaces.
#include <gtest/gtest.h>

#include "com/registry.h"
#include "com/stream.h"
#include "dtmbase/apartment.h"
#include "fdt/dtm.h"
#include "fdt/persist.h"
#include "support/recording_frame.h"
#include "xml/dom.h"

namespace {

constexpr char16_t kProgId[] = u"KRN40DTM.DTMCore.1";
constexpr char kClassId[] = "39E53A6C-E36F-4192-8B98-74708957E255";

class Krn40Module : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(com::RegisterModule(KRN40DTM_MODULE), S_OK); }
};

TEST_F(Krn40Module, RegistersDTMCoreAsADeviceDtm) {
  com::Registry registry;
  const auto entry = registry.FindByProgId(kProgId);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->clsid, com::MakeGuid(kClassId));
  EXPECT_EQ(entry->versionIndependentProgId, u"KRN40DTM.DTMCore");
  EXPECT_EQ(entry->name, u"DTMCore");
  EXPECT_EQ(entry->categories, (std::vector<com::GUID>{com::CATID_FDT_DTM, com::CATID_FDT_DEVICE_DTM}));
  EXPECT_EQ(registry.FindByProgId(u"KRN40DTM.DTMCore")->clsid, entry->clsid);
  bool listed = false;
  for (const auto& device : registry.ListByCategory(com::CATID_FDT_DEVICE_DTM))
    listed |= device.clsid == entry->clsid;
  EXPECT_TRUE(listed);
}

TEST_F(Krn40Module, AFrameCreatesAnInstanceByProgIdAndRestoresItsDataSet) {
  auto frame = com::ComPtr<krn::test::RecordingFrame>(new krn::test::RecordingFrame());
  HRESULT hr = E_FAIL;
  com::ComPtr<fdt::IDtm> dtm = com::CreateInstance<fdt::IDtm>(std::u16string(kProgId), &hr);
  ASSERT_EQ(hr, S_OK);
  ASSERT_TRUE(dtm);
  auto persist = dtm.As<fdt::IPersistStreamInit>();
  auto information = dtm.As<fdt::IDtmInformation>();
  ASSERT_TRUE(persist && information);
  CLSID classId{};
  ASSERT_EQ(persist->GetClassID(&classId), S_OK);
  EXPECT_EQ(classId, com::MakeGuid(kClassId));

  // The device type the frame passes to InitNew comes from the DTM's own information document.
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

  auto stream = com::ComPtr<com::CMemoryStream>(new com::CMemoryStream());
  ASSERT_EQ(persist->Save(stream.get(), true), S_OK);
  com::ComPtr<fdt::IDtm> restored = com::CreateInstance<fdt::IDtm>(std::u16string(kProgId));
  ASSERT_TRUE(restored);
  auto restoredPersist = restored.As<fdt::IPersistStreamInit>();
  auto copy = com::ComPtr<com::CMemoryStream>(new com::CMemoryStream(stream->bytes()));
  ASSERT_EQ(restoredPersist->Load(copy.get()), S_OK);
  ASSERT_EQ(restored->Environment(u"DTM2", frame.get(), &ok), S_OK);
  std::u16string parameters;
  ASSERT_EQ(restored.As<fdt::IDtmParameter>()->GetParameters(u"", &parameters), S_OK);
  xml::Document exported;
  ASSERT_TRUE(exported.LoadXml(parameters));
  EXPECT_EQ(exported.SelectNodes(u"//fdt:DtmVariable").size(), 121u);
  EXPECT_EQ(exported.SelectSingleNode(u"//DtmDevice/@fdt:tag").Text(), u"KRN40");

  for (auto* instance : {dtm.get(), restored.get()}) {
    ASSERT_EQ(instance->PrepareToRelease(&ok), S_OK);
    EXPECT_NE(ok, VARIANT_FALSE);
  }
  PumpApartment();
  EXPECT_EQ(frame->Log().Count("OnPreparedToRelease"), 2u);
}

}  // namespace
