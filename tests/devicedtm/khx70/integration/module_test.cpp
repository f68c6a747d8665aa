// KHX70PPDTM as a frame meets it: the module registers its class as a device DTM, and the frame
// creates it by ProgID through the registry.
#include <gtest/gtest.h>

#include "com/registry.h"
#include "support/device_module_checks.h"

namespace {

const krn::test::DeviceModule kModule{u"KHX70PPDTM", "D9015974-6624-47E3-BD80-B6C41ABB6D7E"};

class Khx70Module : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(com::RegisterModule(KHX70PPDTM_MODULE), S_OK); }
};

TEST_F(Khx70Module, RegistersDTMCoreAsADeviceDtm) {
  krn::test::ExpectRegisteredAsDeviceDtm(kModule);
}

TEST_F(Khx70Module, AFrameCreatesANewInstanceByProgIdFromItsOwnDeviceType) {
  // Saved and loaded into a second instance, it exports its 27 variables and its tag.
  xml::Document exported;
  ASSERT_NO_FATAL_FAILURE(krn::test::CreateSaveAndRestore(kModule, exported));
  EXPECT_EQ(exported.SelectNodes(u"//fdt:DtmVariable").size(), 27u);
  EXPECT_EQ(exported.SelectSingleNode(u"//DtmDevice/@fdt:tag").Text(), u"KHX70-PP");
}

}  // namespace
