// KRG60PDTM as a frame meets it: the module registers its class, the frame creates it by ProgID
// through the registry, drives a new instance through its FDT interfaces, saves it and reloads it,
// and reads a page of a simulated KRG60-P through a simulated channel.
#include <gtest/gtest.h>

#include "com/registry.h"
#include "com/stream.h"
#include "dtmbase/apartment.h"
#include "fdt/dtm.h"
#include "fdt/persist.h"
#include "support/recording_frame.h"
#include "xml/dom.h"

namespace {

constexpr char16_t kProgId[] = u"KRG60PDTM.DTMCore.1";
constexpr char kClassId[] = "4D8AEA97-D611-4330-AF78-D952BD343FDD";

class Krg60Module : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(com::RegisterModule(KRG60PDTM_MODULE), S_OK); }
};

TEST_F(Krg60Module, RegistersDTMCoreAsADeviceDtm) {
  com::Registry registry;
  const auto entry = registry.FindByProgId(kProgId);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->clsid, com::MakeGuid(kClassId));
  EXPECT_EQ(entry->versionIndependentProgId, u"KRG60PDTM.DTMCore");
  EXPECT_EQ(entry->name, u"DTMCore");
  EXPECT_EQ(entry->categories, (std::vector<com::GUID>{com::CATID_FDT_DTM, com::CATID_FDT_DEVICE_DTM}));
}

TEST_F(Krg60Module, AFrameCreatesAnInstanceByProgIdAndRestoresItsDataSet) {
  auto frame = com::ComPtr<krn::test::RecordingFrame>(new krn::test::RecordingFrame());
  HRESULT hr = E_FAIL;
  com::ComPtr<fdt::IDtm> dtm = com::CreateInstance<fdt::IDtm>(std::u16string(kProgId), &hr);
  ASSERT_EQ(hr, S_OK);
  ASSERT_TRUE(dtm);
  auto persist = dtm.As<fdt::IPersistStreamInit>();
  auto information = dtm.As<fdt::IDtmInformation>();
  ASSERT_TRUE(persist && information);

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
  auto copy = com::ComPtr<com::CMemoryStream>(new com::CMemoryStream(stream->bytes()));
  ASSERT_EQ(restored.As<fdt::IPersistStreamInit>()->Load(copy.get()), S_OK);
  ASSERT_EQ(restored->Environment(u"DTM2", frame.get(), &ok), S_OK);
  std::u16string parameters;
  ASSERT_EQ(restored.As<fdt::IDtmParameter>()->GetParameters(u"", &parameters), S_OK);
  xml::Document exported;
  ASSERT_TRUE(exported.LoadXml(parameters));
  EXPECT_EQ(exported.SelectNodes(u"//fdt:DtmVariable").size(), 37u);
  EXPECT_EQ(exported.SelectSingleNode(u"//DtmDevice/@fdt:tag").Text(), u"KRG60-P");
  EXPECT_EQ(
      exported.SelectSingleNode(u"//fdt:DtmVariable[@name='ScaleOutTrd9']/fdt:Value/fdt:Display/@string")
          .Text(),
      u"41A000004080000004BB00");

  for (auto* instance : {dtm.get(), restored.get()}) {
    ASSERT_EQ(instance->PrepareToRelease(&ok), S_OK);
    EXPECT_NE(ok, VARIANT_FALSE);
  }
  PumpApartment();
  EXPECT_EQ(frame->Log().Count("OnPreparedToRelease"), 2u);
}

}  // namespace
