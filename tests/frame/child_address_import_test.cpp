// Device DTMs below one QuillonDTM take an imported bus address only with their channel's consent:
// copying one device's settings into another never puts two stations of the line at one address, nor
// one at the master's own, and the DTM that keeps its address says why.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "com/registry.h"
#include "com/text.h"
#include "exported_document.h"
#include "fdt/dtm.h"
#include "frame/host/frame_error.h"
#include "frame/host/frame_host.h"
#include "frame/host/frame_site.h"
#include "frame/host/registration.h"
#include "xml/dom.h"

namespace frame {
namespace {

constexpr char16_t kLineMasterProgId[] = u"QuillonDTM.DTMCore.1";

class ChildAddressImport : public ::testing::TestWithParam<const char16_t*> {
 protected:
  static void SetUpTestSuite() { EnsureRegistered(ModuleDirectory()); }

  void SetUp() override {
    for (const std::u16string& progId : {std::u16string(kLineMasterProgId), ProgId()})
      if (!com::Registry().FindByProgId(progId)) GTEST_SKIP() << Narrow(progId) << " is not built";
    options_.timeout = std::chrono::milliseconds(20000);
    host_ = std::make_unique<CFrameHost>(console_, options_);
    master_ = &host_->CreateNew(kLineMasterProgId);
    first_ = &host_->CreateNew(ProgId(), master_);
    second_ = &host_->CreateNew(ProgId(), master_);
    host_->SetBusAddress(*first_, 3);
    host_->SetBusAddress(*second_, 4);
    // Placed under its channel's communication, as before an upload.
    host_->SetCommunication(*second_);
  }
  void TearDown() override {
    if (host_) host_->ReleaseAll();
  }

  std::u16string ProgId() const { return std::u16string(GetParam()) + u".DTMCore.1"; }
  std::vector<std::u16string> ErrorsOf(const DtmInstance& instance) const {
    return frame::ErrorsOf(*host_, instance);
  }

  std::ostringstream out_;
  Console console_{out_, out_, false};
  FrameOptions options_;
  std::unique_ptr<CFrameHost> host_;
  DtmInstance* master_ = nullptr;
  DtmInstance* first_ = nullptr;
  DtmInstance* second_ = nullptr;
};

// The first device's document imported into the second: the values and the tag are taken, the address
// another station of the line holds is not, and the frame hears who holds it.
TEST_P(ChildAddressImport, AnImportKeepsTheAddressWhenAnotherStationOfTheLineHoldsTheImportedOne) {
  const struct {
    std::u16string address, why;
  } cases[] = {
      {u"3", u"Bus address 3 is held by the DTM '" + first_->entry.systemTag + u"' (tag '"},
      {u"2", u"Bus address 2 is the master's own (QuillonAdd)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.address));
    xml::Document document;
    ASSERT_TRUE(document.LoadXml(WithAddress(Export(*first_), c.address)));
    document.SelectSingleNode(u"//DtmDevice").SetAttribute(u"fdt:tag", u"Copied " + c.address);
    EXPECT_TRUE(Import(*second_, document.Xml()));
    EXPECT_EQ(AddressOf(*second_), u"4");
    EXPECT_EQ(AddressOf(*first_), u"3");
    xml::Document after;
    ASSERT_TRUE(after.LoadXml(Export(*second_)));
    EXPECT_EQ(after.SelectSingleNode(u"//DtmDevice/@fdt:tag").Text(), u"Copied " + c.address);
    const std::vector<std::u16string> errors = ErrorsOf(*second_);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find(u"The imported bus address " + c.address + u" is not taken"),
              std::u16string::npos)
        << Narrow(errors.back());
    EXPECT_NE(errors.back().find(c.why), std::u16string::npos) << Narrow(errors.back());
    EXPECT_NE(errors.back().find(u"the DTM keeps bus address 4."), std::u16string::npos)
        << Narrow(errors.back());
  }
}

// A free address is the channel's to give: the import moves the DTM there, and from then on the
// channel counts it as held; the channel's own requests still set the address.
TEST_P(ChildAddressImport, AnImportedFreeAddressIsGivenByTheChannelAndHeldFromThen) {
  EXPECT_TRUE(Import(*second_, WithAddress(Export(*second_), u"7")));
  EXPECT_EQ(AddressOf(*second_), u"7");
  EXPECT_TRUE(ErrorsOf(*second_).empty());
  try {
    host_->SetBusAddress(*first_, 7);
    ADD_FAILURE() << "bus address 7 was given twice";
  } catch (const FrameError& e) {
    EXPECT_TRUE(std::string(e.what()).find("Bus address 7 is held by the DTM '" +
                                           Narrow(second_->entry.systemTag) + "'") != std::string::npos)
        << e.what();
  }
  EXPECT_EQ(AddressOf(*first_), u"3");

  host_->SetBusAddress(*second_, 8);
  EXPECT_EQ(AddressOf(*second_), u"8");
  EXPECT_TRUE(ErrorsOf(*second_).empty());
}

INSTANTIATE_TEST_SUITE_P(EveryDevice, ChildAddressImport,
                         ::testing::Values(u"KRN40DTM", u"KSM50PDTM", u"KSM51PDTM", u"KRG60PDTM",
                                           u"KHX70PPDTM"),
                         [](const auto& info) { return Narrow(info.param); });

}  // namespace
}  // namespace frame
