// The control library registers its class, and a frame creates the control by its ProgID with the
// interfaces it needs.
#include <gtest/gtest.h>

#include "com/registry.h"
#include "dtmbase/services.h"
#include "fdt/frame.h"

namespace {

TEST(PrjKRG60PDTM, RegistersAndCreatesTheControlByProgId) {
  ASSERT_EQ(com::RegisterModule(PRJKRG60PDTM_MODULE), S_OK) << com::LastModuleError();
  HRESULT result = E_FAIL;
  const auto control = com::CreateInstance<fdt::IDtmActiveXControl>(u"PrjKRG60PDTM.UserCntrl", &result);
  ASSERT_TRUE(control) << std::hex << result;
  EXPECT_TRUE(control.As<IUpdateUI>());
  // Without a DTM the control links to nothing and still lets go cleanly.
  VARIANT_BOOL linked = VARIANT_TRUE;
  EXPECT_EQ(control->Init(u"id", nullptr, &linked), S_OK);
  EXPECT_EQ(linked, VARIANT_FALSE);
  VARIANT_BOOL released = VARIANT_FALSE;
  EXPECT_EQ(control->PrepareToRelease(&released), S_OK);
  EXPECT_EQ(released, VARIANT_TRUE);
  EXPECT_EQ(com::UnregisterModule(PRJKRG60PDTM_MODULE), S_OK);
}

}  // namespace
