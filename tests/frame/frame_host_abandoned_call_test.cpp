// QuillonDTM's connect time is the limit of each of its driver calls, and a user may set it far below
// the time one exchange takes on a PA segment. Every call of an upload is then abandoned while it is
// still inside the bus; the frame host that owns the bus goes right after, and no such call may use
// the bus once it has gone: none is left inside it (and the sanitizer builds see any use of it).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>

#include "com/registry.h"
#include "fdt/dtm.h"
#include "frame/host/frame_error.h"
#include "frame/host/frame_host.h"
#include "frame/host/registration.h"
#include "simulator/driverserver/driver_server_host.h"
#include "xml/dom.h"

namespace frame {
namespace {

constexpr char16_t kQuillonProgId[] = u"QuillonDTM.DTMCore.1";
constexpr char16_t kKrn40ProgId[] = u"KRN40DTM.DTMCore.1";
constexpr int kHostsTakenDown = 6;

// Sets a QuillonDTM setting through IDtmParameter, as its control does: its exported parameters with
// the one value changed.
void ImportQuillonSetting(DtmInstance& quillon, const std::u16string& name, const std::u16string& value) {
  const auto parameters = quillon.dtm.As<fdt::IDtmParameter>();
  ASSERT_TRUE(parameters);
  std::u16string exported;
  ASSERT_EQ(parameters->GetParameters(u"", &exported), S_OK);
  xml::Document document;
  ASSERT_TRUE(document.LoadXml(exported));
  xml::Node display =
      document.SelectSingleNode(u"//fdt:DtmVariable[@name='" + name + u"']/fdt:Value/fdt:Display");
  ASSERT_FALSE(display.IsNull());
  display.SetAttribute(u"string", value);
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(parameters->SetParameters(u"", document.Xml(), &ok), S_OK);
  ASSERT_NE(ok, VARIANT_FALSE);
}

TEST(FrameHostAbandonedDriverCalls, NoCallAbandonedAtItsLimitIsLeftInsideTheBusOnceTheHostIsGone) {
  EnsureRegistered(ModuleDirectory());
  if (!com::Registry().FindByProgId(kQuillonProgId)) GTEST_SKIP() << "QuillonDTM is not built";
  std::ostringstream out;
  Console console{out, out, false};
  sim::CDriverServerHost& driverHost = sim::CDriverServerHost::Instance();
  // Every other host holds the device's accesses inside the bus, so that an abandoned call is
  // certainly still there when the host goes; the others leave it to the segment's time.
  for (int run = 0; run < kHostsTakenDown; ++run) {
    const bool held = run % 2 == 0;
    SCOPED_TRACE("host " + std::to_string(run) + (held ? ", accesses held" : ""));
    FrameOptions options;
    options.paSegment = true;
    options.timeout = std::chrono::milliseconds(20000);
    auto frame = std::make_unique<CFrameHost>(console, options);
    DtmInstance& master = frame->CreateNew(kQuillonProgId);
    ASSERT_NO_FATAL_FAILURE(ImportQuillonSetting(master, u"ConnectTime", u"4"));
    DtmInstance& device = frame->CreateNew(kKrn40ProgId, &master);
    frame->SetBusAddress(device, 9);
    if (held) frame->Bus().HangAccesses(9);
    try {
      frame->SetCommunication(device);
      frame->Upload(device);
    } catch (const FrameError&) {
      // Every read is abandoned at its limit: the upload fails, or gets no outcome in time.
    }
    frame.reset();
    EXPECT_EQ(driverHost.CallsInBus(), 0u) << "a driver call is still inside the bus its host let go";
  }
}

// A driver that hangs its writes holds a download's writes before they reach the bus; QuillonDTM
// abandons each at its limit and the host goes. Let go once the next host of the process has its own
// device at that address, none of them writes it: a call belongs to the bus it began on.
TEST(FrameHostAbandonedDriverCalls, AHeldCallLetGoAfterItsHostHasGoneNeverWritesTheNextHostsDevice) {
  EnsureRegistered(ModuleDirectory());
  if (!com::Registry().FindByProgId(kQuillonProgId)) GTEST_SKIP() << "QuillonDTM is not built";
  std::ostringstream out;
  Console console{out, out, false};
  sim::CDriverServerHost& driverHost = sim::CDriverServerHost::Instance();
  driverHost.Reset();
  FrameOptions options;
  options.timeout = std::chrono::milliseconds(20000);
  std::size_t held = 0;
  {
    CFrameHost first(console, options);
    DtmInstance& master = first.CreateNew(kQuillonProgId);
    ASSERT_NO_FATAL_FAILURE(ImportQuillonSetting(master, u"ConnectTime", u"50"));
    DtmInstance& device = first.CreateNew(kKrn40ProgId, &master);
    first.SetBusAddress(device, 9);
    first.SetCommunication(device);
    driverHost.HangMethod(sim::DriverMethod::Write);
    EXPECT_FALSE(first.Download(device));
    held = driverHost.HungCalls();
  }
  ASSERT_GT(held, 0u);

  CFrameHost next(console, options);
  DtmInstance& master = next.CreateNew(kQuillonProgId);
  DtmInstance& device = next.CreateNew(kKrn40ProgId, &master);
  next.SetBusAddress(device, 9);
  next.SetCommunication(device);
  ASSERT_TRUE(next.Bus().IsPlugged(9));
  driverHost.ClearCalls();
  driverHost.ReleaseMethod(sim::DriverMethod::Write);
  ASSERT_TRUE(driverHost.WaitForCalls(sim::DriverMethod::Write, held, std::chrono::seconds(30)));
  for (const sim::DriverCall& call : driverHost.Calls()) {
    if (call.method == sim::DriverMethod::Write) {
      EXPECT_FALSE(call.result);
    }
  }
  for (const sim::AccessRecord& access : next.Bus().AccessLog(9))
    EXPECT_NE(access.kind, sim::AccessKind::Write)
        << "a write of the host that went reached this one's device";
  driverHost.Reset();
}

}  // namespace
}  // namespace frame
