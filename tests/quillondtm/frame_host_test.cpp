// QuillonDTM in the frame host: created by ProgID, its settings saved with the project and restored,
// the bus addresses its channel refuses and the connects it cannot make, as the frame hears them.
#ifdef KRN_WITH_FRAME_HOST
#include "frame/host/frame_host.h"

#include <sstream>
#include <string>

#include "com/text.h"
#include "dtmbase/services.h"
#include "frame/host/frame_error.h"
#include "frame/host/registration.h"
#include "quillon_fixture.h"

namespace quillon_test {
namespace {

std::u16string InterfaceName(frame::DtmInstance& instance) {
  com::Variant value;
  EXPECT_EQ(instance.dtm.As<IDTMBaseServices>()->GetItem(u"NOMEBLUETOOTH", &value), S_OK);
  return value.bstr().value_or(u"");
}

void SetInterfaceName(frame::DtmInstance& instance, const std::u16string& name) {
  VARIANT_BOOL ok = VARIANT_FALSE;
  EXPECT_EQ(instance.dtm.As<IDTMBaseServices>()->SetItem(u"NOMEBLUETOOTH", com::Variant::Bstr(name), &ok),
            S_OK);
}

class QuillonFrameHost : public ::testing::Test {
 protected:
  void SetUp() override { frame::EnsureRegistered(ModuleDirectory()); }
  std::ostringstream out, err;
  frame::Console console{out, err, false};
};

TEST_F(QuillonFrameHost, TheInterfaceNameIsSavedWithTheProjectAndRestored) {
  frame::Project project;
  {
    frame::CFrameHost host(console);
    frame::DtmInstance& quillon = host.CreateNew(u"QuillonDTM.DTMCore.1");
    EXPECT_EQ(InterfaceName(quillon), u"NomeBluetooth");
    SetInterfaceName(quillon, u"FrameBT");
    project = host.SaveProject();
    host.ReleaseAll();
  }
  frame::CFrameHost host(console);
  host.OpenProject(project);
  ASSERT_EQ(host.Instances().size(), 1u);
  EXPECT_EQ(InterfaceName(*host.Instances()[0]), u"FrameBT");
  host.ReleaseAll();
}

// The frame assigns addresses one device at a time, as a user does: it hears on the device's entry
// why an address is refused, and the device keeps the address it had.
TEST_F(QuillonFrameHost, TheFrameHearsWhyABusAddressIsRefused) {
  frame::CFrameHost host(console);
  frame::DtmInstance& quillon = host.CreateNew(u"QuillonDTM.DTMCore.1");
  frame::DtmInstance& first = host.CreateNew(u"KRN40DTM.DTMCore.1", &quillon);
  frame::DtmInstance& second = host.CreateNew(u"KRN40DTM.DTMCore.1", &quillon);
  host.SetBusAddress(first, 9);
  host.SetBusAddress(second, 4);
  const struct {
    int address;
    std::string reason;
  } refused[] = {{9, "Bus address 9 is held by the DTM '" + Narrow(first.entry.systemTag) + "' (tag '" +
                         Narrow(first.entry.tag) + "')."},
                 {127, "Bus address 127 is no station address (0 to 126)."}};
  for (const auto& r : refused) {
    SCOPED_TRACE(r.address);
    try {
      host.SetBusAddress(second, r.address);
      ADD_FAILURE() << "bus address " << r.address << " was set";
    } catch (const frame::FrameError& e) {
      EXPECT_NE(std::string(e.what()).find("(Address is not set successfully. " + r.reason + ")"),
                std::string::npos)
          << e.what();
    }
    EXPECT_EQ(second.entry.busAddress, 4);
  }
  host.ReleaseAll();
}

// With the interface name cleared, a device's transfer fails and the frame is told why.
TEST_F(QuillonFrameHost, AnEmptyInterfaceNameIsNamedWhenTheDevicesConnectFails) {
  frame::CFrameHost host(console);
  frame::DtmInstance& quillon = host.CreateNew(u"QuillonDTM.DTMCore.1");
  SetInterfaceName(quillon, u"");
  frame::DtmInstance& device = host.CreateNew(u"KRN40DTM.DTMCore.1", &quillon);
  host.SetBusAddress(device, 5);
  host.SetCommunication(device);
  EXPECT_FALSE(host.Upload(device));
  EXPECT_NE(err.str().find(Narrow(quillon.entry.systemTag) + " " + Narrow(quillon.entry.tag) +
                           ": error: The connect to bus address 5 failed: the interface name (Nome "
                           "Bluetooth) is empty."),
            std::string::npos)
      << err.str();
  host.ReleaseAll();
}

}  // namespace
}  // namespace quillon_test
#endif
