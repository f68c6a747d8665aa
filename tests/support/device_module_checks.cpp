/*
 * Checks a device module from the outside, through the registry and its COM interfaces. One check
 * compares the class's registry entry with the module's data; the other creates an instance by
 * ProgID, saves it into a memory stream and loads a second instance from the same bytes. A single
 * recording frame serves both instances, so the release notices of both land in one log. A failed
 * ASSERT leaves the function at once, and the steps after it, release included, are then skipped.
 */
#include "support/device_module_checks.h"

#include <gtest/gtest.h>

#include "com/registry.h"
#include "com/stream.h"
#include "dtmbase/apartment.h"
#include "fdt/dtm.h"
#include "fdt/persist.h"
#include "support/recording_frame.h"

namespace krn::test {

void ExpectRegisteredAsDeviceDtm(const DeviceModule& module) {
  com::Registry registry;
  const auto entry = registry.FindByProgId(module.ProgId());
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->clsid, com::MakeGuid(module.classId));
  EXPECT_EQ(entry->versionIndependentProgId, module.library + u".DTMCore");
  EXPECT_EQ(entry->name, u"DTMCore");
  // Compared as whole vectors, so an extra category or another order fails as well.
  EXPECT_EQ(entry->categories, (std::vector<com::GUID>{com::CATID_FDT_DTM, com::CATID_FDT_DEVICE_DTM}));
  const auto versionIndependent = registry.FindByProgId(module.library + u".DTMCore");
  ASSERT_TRUE(versionIndependent);
  EXPECT_EQ(versionIndependent->clsid, entry->clsid);
  bool listed = false;
  for (const auto& device : registry.ListByCategory(com::CATID_FDT_DEVICE_DTM))
    listed |= device.clsid == entry->clsid;
  EXPECT_TRUE(listed);
}

void CreateSaveAndRestore(const DeviceModule& module, xml::Document& exported) {
  auto frame = com::ComPtr<RecordingFrame>(new RecordingFrame());
  HRESULT hr = E_FAIL;
  com::ComPtr<fdt::IDtm> dtm = com::CreateInstance<fdt::IDtm>(module.ProgId(), &hr);
  ASSERT_EQ(hr, S_OK);
  ASSERT_TRUE(dtm);
  auto persist = dtm.As<fdt::IPersistStreamInit>();
  auto information = dtm.As<fdt::IDtmInformation>();
  ASSERT_TRUE(persist && information);
  CLSID classId{};
  ASSERT_EQ(persist->GetClassID(&classId), S_OK);
  EXPECT_EQ(classId, com::MakeGuid(module.classId));

  // The device type the frame passes to InitNew comes from the DTM's own information document.
  std::u16string info;
  ASSERT_EQ(information->GetInformation(u"", &info), S_OK);
  xml::Document document;
  ASSERT_TRUE(document.LoadXml(info));
  // The node's own XML text is what InitNew takes below, so the check needs no device name of its
  // own.
  const std::u16string deviceType = document.SelectSingleNode(u"//fdt:DtmDeviceType").Xml();
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(persist->InitNew(), S_OK);
  ASSERT_EQ(dtm->Environment(u"DTM1", frame.get(), &ok), S_OK);
  ASSERT_EQ(dtm->InitNew(deviceType, &ok), S_OK);
  ASSERT_NE(ok, VARIANT_FALSE);
  ASSERT_EQ(dtm->Config(u"", &ok), S_OK);

  auto stream = com::ComPtr<com::CMemoryStream>(new com::CMemoryStream());
  ASSERT_EQ(persist->Save(stream.get(), true), S_OK);
  com::ComPtr<fdt::IDtm> restored = com::CreateInstance<fdt::IDtm>(module.ProgId());
  ASSERT_TRUE(restored);
  auto copy = com::ComPtr<com::CMemoryStream>(new com::CMemoryStream(stream->bytes()));
  ASSERT_EQ(restored.As<fdt::IPersistStreamInit>()->Load(copy.get()), S_OK);
  ASSERT_EQ(restored->Environment(u"DTM2", frame.get(), &ok), S_OK);
  std::u16string parameters;
  ASSERT_EQ(restored.As<fdt::IDtmParameter>()->GetParameters(u"", &parameters), S_OK);
  ASSERT_TRUE(exported.LoadXml(parameters));

  for (auto* instance : {dtm.get(), restored.get()}) {
    ASSERT_EQ(instance->PrepareToRelease(&ok), S_OK);
    EXPECT_NE(ok, VARIANT_FALSE);
  }
  // The notices are counted only after pumping, as they may still be queued for this apartment;
  // one from each instance gives 1 + 1 = 2.
  PumpApartment();
  EXPECT_EQ(frame->Log().Count("OnPreparedToRelease"), 2u);
}

}  // namespace krn::test
