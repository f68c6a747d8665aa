// QuillonDTM's channel sets a child device DTM's bus address while another frame thread imports a
// value into that child: the channel hands the child its new bus information only, so the value the
// import brought is never put back to the one the channel read before.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "com/registry.h"
#include "com/text.h"
#include "fdt/dtm.h"
#include "frame/host/frame_host.h"
#include "frame/host/registration.h"
#include "frame_test_support.h"
#include "xml/dom.h"

namespace frame {
namespace {

constexpr char16_t kQuillonProgId[] = u"QuillonDTM.DTMCore.1";
constexpr char16_t kKrn40ProgId[] = u"KRN40DTM.DTMCore.1";
constexpr char16_t kImportedVariable[] = u"TargetDI1";

class ChildAddressBesideImport : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureRegistered(ModuleDirectory()); }

  static xml::Node Display(const xml::Document& document) {
    return document.SelectSingleNode(u"//fdt:DtmVariable[@name='" + std::u16string(kImportedVariable) +
                                     u"']/fdt:Value/fdt:Display");
  }

  std::ostringstream out_;
  Console console_{out_, out_, false};
};

TEST_F(ChildAddressBesideImport, AnImportedValueIsNotPutBackByTheChannelSettingTheBusAddress) {
  if (!com::Registry().FindByProgId(kQuillonProgId)) GTEST_SKIP() << "QuillonDTM is not built";
  constexpr int kRounds = 100;
  FrameOptions options;
  options.timeout = std::chrono::milliseconds(20000);
  CFrameHost frame(console_, options);
  DtmInstance& master = frame.CreateNew(kQuillonProgId);
  DtmInstance& device = frame.CreateNew(kKrn40ProgId, &master);
  frame.SetBusAddress(device, 9);
  const auto parameters = device.dtm.As<fdt::IDtmParameter>();
  ASSERT_TRUE(parameters);

  // The child's own export without its bus information: an import of it keeps the address.
  std::u16string exported;
  ASSERT_EQ(parameters->GetParameters(u"", &exported), S_OK);
  xml::Document document;
  ASSERT_TRUE(document.LoadXml(exported));
  const xml::Node busInformation = document.SelectSingleNode(u"//BusInformation");
  ASSERT_TRUE(busInformation);
  busInformation.Parent().RemoveChild(busInformation);
  ASSERT_TRUE(Display(document));
  const std::u16string held = Display(document).GetAttribute(u"string").value_or(u"");
  ASSERT_FALSE(held.empty());

  int lost = 0;
  for (int round = 0; round < kRounds; ++round) {
    std::u16string value = held;
    value.back() = round % 2 == 0 ? u'1' : u'2';
    Display(document).SetAttribute(u"string", value);
    std::thread channel([&] { frame.SetBusAddress(device, 9 + round % 2); });
    VARIANT_BOOL imported = VARIANT_FALSE;
    EXPECT_EQ(parameters->SetParameters(u"", document.Xml(), &imported), S_OK);
    channel.join();
    ASSERT_NE(imported, VARIANT_FALSE);

    std::u16string now;
    ASSERT_EQ(parameters->GetParameters(u"", &now), S_OK);
    xml::Document after;
    ASSERT_TRUE(after.LoadXml(now));
    ASSERT_TRUE(Display(after));
    if (Display(after).GetAttribute(u"string") != value) ++lost;
    EXPECT_EQ(after.SelectSingleNode(u"//MasterSlaveBus/@busAddress").Text(),
              com::FormatDecimal(static_cast<std::int64_t>(9 + round % 2)));
  }
  EXPECT_EQ(lost, 0) << "of " << kRounds << " imported values were put back";
}

}  // namespace
}  // namespace frame
