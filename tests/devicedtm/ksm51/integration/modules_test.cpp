// KSM50PDTM and KSM51PDTM as a frame meets them, both in one process: each module registers its
// class as a device DTM, and the frame creates instances by ProgID, sets them up with the device
// type of their own information document, and restores their data sets.
#include <gtest/gtest.h>

#include "com/registry.h"
#include "com/text.h"
#include "support/device_module_checks.h"

namespace {

struct Module {
  const char* file;
  const char16_t* library;
  const char* classId;
  const char16_t* model;
  std::size_t exportedVariables;
  krn::test::DeviceModule Device() const { return {library, classId}; }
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
};

TEST_P(KsmModules, RegistersDTMCoreAsADeviceDtm) {
  krn::test::ExpectRegisteredAsDeviceDtm(GetParam().Device());
}

TEST_P(KsmModules, AFrameCreatesAnInstanceByProgIdAndRestoresItsDataSet) {
  xml::Document exported;
  ASSERT_NO_FATAL_FAILURE(krn::test::CreateSaveAndRestore(GetParam().Device(), exported));
  EXPECT_EQ(exported.SelectNodes(u"//fdt:DtmVariable").size(), GetParam().exportedVariables);
  EXPECT_EQ(exported.SelectSingleNode(u"//DtmDevice/@fdt:tag").Text(), GetParam().model);
}

INSTANTIATE_TEST_SUITE_P(BothDevices, KsmModules, testing::ValuesIn(kModules),
                         [](const auto& info) { return Narrow(info.param.library); });

}  // namespace
