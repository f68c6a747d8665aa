// KRN40DTM as a frame meets it: the module registers its class, the frame creates it by ProgID
// through the registry and drives a new instance through its FDT interfaces.
#include <gtest/gtest.h>

#include "com/registry.h"
#include "support/device_module_checks.h"

namespace {

const krn::test::DeviceModule kModule{u"KRN40DTM", "39E53A6C-E36F-4192-8B98-74708957E255"};

class Krn40Module : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(com::RegisterModule(KRN40DTM_MODULE), S_OK); }
};

TEST_F(Krn40Module, RegistersDTMCoreAsADeviceDtm) {
  krn::test::ExpectRegisteredAsDeviceDtm(kModule);
}

TEST_F(Krn40Module, AFrameCreatesAnInstanceByProgIdAndRestoresItsDataSet) {
  xml::Document exported;
  ASSERT_NO_FATAL_FAILURE(krn::test::CreateSaveAndRestore(kModule, exported));
  EXPECT_EQ(exported.SelectNodes(u"//fdt:DtmVariable").size(), 121u);
  EXPECT_EQ(exported.SelectSingleNode(u"//DtmDevice/@fdt:tag").Text(), u"KRN40");
}

}  // namespace
