/*
 * Makes KRN40 instances for tests, either bare or taken through a frame's setup calls, where the
 * first failing step ends the setup with a null pointer.
 */
#include "krn40_instance.h"

namespace krn40::test {

namespace {
const char kModuleAnchor = 0;  // any address inside this program stands for the module
}  // namespace

com::ComPtr<Dtm> CreateDtm() {
  return krn::test::CreateDeviceDtm<Dtm>(&kModuleAnchor);
}

com::ComPtr<Dtm> CreateNewDtm(fdt::IFdtContainer* frame, const std::u16string& systemTag) {
  com::ComPtr<Dtm> dtm = CreateDtm();
  VARIANT_BOOL ok = VARIANT_FALSE;
  // S_OK alone is not success: ok must be true as well.
  if (!dtm || dtm->InitNew() != S_OK || dtm->Environment(systemTag, frame, &ok) != S_OK || !ok) return {};
  if (dtm->InitNew(DeviceTypeText(), &ok) != S_OK || !ok || dtm->Config(u"", &ok) != S_OK || !ok) return {};
  return dtm;
}

}  // namespace krn40::test
