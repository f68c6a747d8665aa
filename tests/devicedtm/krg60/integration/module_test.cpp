// KRG60PDTM as a frame meets it: the module registers its class, the frame creates it by ProgID
// through the registry, drives a new instance through its FDT interfaces, saves it and reloads it.
#include <gtest/gtest.h>

#include "com/registry.h"
#include "support/device_module_checks.h"

namespace {

const krn::test::DeviceModule kModule{u"KRG60PDTM", "4D8AEA97-D611-4330-AF78-D952BD343FDD"};

class Krg60Module : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(com::RegisterModule(KRG60PDTM_MODULE), S_OK); }
};

TEST_F(Krg60Module, RegistersDTMCoreAsADeviceDtm) {
  krn::test::ExpectRegisteredAsDeviceDtm(kModule);
}

TEST_F(Krg60Module, AFrameCreatesAnInstanceByProgIdAndRestoresItsDataSet) {
  xml::Document exported;
  ASSERT_NO_FATAL_FAILURE(krn::test::CreateSaveAndRestore(kModule, exported));
  EXPECT_EQ(exported.SelectNodes(u"//fdt:DtmVariable").size(), 37u);
  EXPECT_EQ(exported.SelectSingleNode(u"//DtmDevice/@fdt:tag").Text(), u"KRG60-P");
  EXPECT_EQ(
      exported.SelectSingleNode(u"//fdt:DtmVariable[@name='ScaleOutTrd9']/fdt:Value/fdt:Display/@string")
          .Text(),
      u"41A000004080000004BB00");
}

}  // namespace
