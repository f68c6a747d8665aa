// QuillonDTM in the frame host: created by ProgID, its settings saved with the project and restored.
#ifdef KRN_WITH_FRAME_HOST
#include "frame/host/frame_host.h"

#include <sstream>

#include "dtmbase/services.h"
#include "frame/host/registration.h"
#include "quillon_fixture.h"

namespace quillon_test {
namespace {

std::u16string InterfaceName(frame::DtmInstance& instance) {
  com::Variant value;
  EXPECT_EQ(instance.dtm.As<IDTMBaseServices>()->GetItem(u"NOMEBLUETOOTH", &value), S_OK);
  return value.bstr().value_or(u"");
}

TEST(QuillonFrameHost, TheInterfaceNameIsSavedWithTheProjectAndRestored) {
  frame::EnsureRegistered(ModuleDirectory());
  std::ostringstream out, err;
  frame::Console console(out, err, false);
  frame::Project project;
  {
    frame::CFrameHost host(console);
    frame::DtmInstance& quillon = host.CreateNew(u"QuillonDTM.DTMCore.1");
    EXPECT_EQ(InterfaceName(quillon), u"NomeBluetooth");
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(
        quillon.dtm.As<IDTMBaseServices>()->SetItem(u"NOMEBLUETOOTH", com::Variant::Bstr(u"FrameBT"), &ok),
        S_OK);
    project = host.SaveProject();
    host.ReleaseAll();
  }
  frame::CFrameHost host(console);
  host.OpenProject(project);
  ASSERT_EQ(host.Instances().size(), 1u);
  EXPECT_EQ(InterfaceName(*host.Instances()[0]), u"FrameBT");
  host.ReleaseAll();
}

}  // namespace
}  // namespace quillon_test
#endif
