// The roads besides a connected child's import that set a bus address on a line: an import into a
// DTM whose communication is not set (yet, or no more) still asks the channel the frame places it
// below, a line's import of a master address counts children that are not connected, and every
// entry of an address request the channel does not serve says why.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "com/registry.h"
#include "com/text.h"
#include "dtmbase/services.h"
#include "exported_document.h"
#include "fdt/channel.h"
#include "fdt/channel_services.h"
#include "fdt/dtm.h"
#include "frame/host/frame_error.h"
#include "frame/host/frame_host.h"
#include "frame/host/frame_site.h"
#include "frame/host/registration.h"
#include "xml/dom.h"

namespace frame {
namespace {

constexpr char16_t kLineProgId[] = u"QuillonDTM.DTMCore.1";
constexpr char16_t kDeviceProgId[] = u"KRN40DTM.DTMCore.1";

class ChildAddressRoads : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureRegistered(ModuleDirectory()); }
  void SetUp() override {
    for (const char16_t* progId : {kLineProgId, kDeviceProgId})
      if (!com::Registry().FindByProgId(progId)) GTEST_SKIP() << Narrow(progId) << " is not built";
    options_.timeout = std::chrono::milliseconds(20000);
    host_ = std::make_unique<CFrameHost>(console_, options_);
  }
  void TearDown() override {
    if (host_) host_->ReleaseAll();
  }

  std::vector<std::u16string> ErrorsOf(const DtmInstance& instance) const {
    return frame::ErrorsOf(*host_, instance);
  }
  static std::u16string WithSetting(const std::u16string& document, const std::u16string& name,
                                    const std::u16string& value) {
    xml::Document changed;
    EXPECT_TRUE(changed.LoadXml(document));
    changed.SelectSingleNode(u"//fdt:DtmVariable[@name='" + name + u"']/fdt:Value/fdt:Display")
        .SetAttribute(u"string", value);
    return changed.Xml();
  }
  // The frame heard that the imported address was not taken, and why.
  void ExpectToldKept(const DtmInstance& instance, const std::u16string& address) const {
    const std::vector<std::u16string> errors = ErrorsOf(instance);
    ASSERT_FALSE(errors.empty());
    for (const std::u16string& part :
         {u"The imported bus address " + address + u" is not taken (", u"Bus address " + address + u" is ",
          std::u16string(u"the DTM keeps bus address 4.")})
      EXPECT_NE(errors.back().find(part), std::u16string::npos) << Narrow(errors.back());
  }
  static com::ComPtr<fdt::IFdtChannelSubTopology> TopologyOf(DtmInstance& line) {
    std::vector<com::ComPtr<fdt::IFdtChannel>> channels;
    EXPECT_EQ(line.dtm.As<fdt::IDtmChannel>()->GetChannels(&channels), S_OK);
    return channels.empty() ? nullptr : channels.front().As<fdt::IFdtChannelSubTopology>();
  }

  std::ostringstream out_;
  Console console_{out_, out_, false};
  FrameOptions options_;
  std::unique_ptr<CFrameHost> host_;
};

// One device's settings copied into another before the frame sets any communication (as dtmframe
// leaves it until a transfer): the second keeps its address, takes the rest, and the frame hears why.
TEST_F(ChildAddressRoads, AnImportIntoADtmWhoseCommunicationIsNotSetKeepsItOffAHeldAddress) {
  DtmInstance& line = host_->CreateNew(kLineProgId);
  DtmInstance& first = host_->CreateNew(kDeviceProgId, &line);
  DtmInstance& second = host_->CreateNew(kDeviceProgId, &line);
  host_->SetBusAddress(first, 3);
  host_->SetBusAddress(second, 4);
  for (const std::u16string address : {u"3", u"2"}) {
    SCOPED_TRACE(Narrow(address));
    const bool imported = Import(second, WithAddress(Export(first), address));
    EXPECT_TRUE(imported);
    EXPECT_EQ(AddressOf(second), u"4") << "the second DTM took bus address " << Narrow(address)
                                       << " (first at " << Narrow(AddressOf(first)) << ", master 2)";
    ExpectToldKept(second, address);
  }
  // A free address is the channel's to give, communication or not.
  EXPECT_TRUE(Import(second, WithAddress(Export(first), u"9")));
  EXPECT_EQ(AddressOf(second), u"9");
}

// Released and set again: between the two the DTM asks the channel the frame places it below.
TEST_F(ChildAddressRoads, AnImportBetweenReleaseAndSetCommunicationKeepsItOffAHeldAddress) {
  DtmInstance& line = host_->CreateNew(kLineProgId);
  DtmInstance& first = host_->CreateNew(kDeviceProgId, &line);
  DtmInstance& second = host_->CreateNew(kDeviceProgId, &line);
  host_->SetBusAddress(first, 3);
  host_->SetBusAddress(second, 4);
  host_->SetCommunication(second);
  host_->ReleaseCommunication(second);
  EXPECT_TRUE(Import(second, WithAddress(Export(first), u"3")));
  EXPECT_EQ(AddressOf(second), u"4");
  ExpectToldKept(second, u"3");
  // And the frame sets the communication again: the line still has one station per address.
  try {
    host_->SetCommunication(second);
  } catch (const FrameError& e) {
    ADD_FAILURE() << "SetCommunication: " << e.what();
  }
}

// The line's own import of a master address a child holds whose communication is not set.
TEST_F(ChildAddressRoads, ALineImportOfAMasterAddressAnUnconnectedChildHoldsIsRefused) {
  DtmInstance& line = host_->CreateNew(kLineProgId);
  DtmInstance& child = host_->CreateNew(kDeviceProgId, &line);
  host_->SetBusAddress(child, 5);
  for (const std::u16string address : {u"5", u"05", u"005"}) {
    SCOPED_TRACE(Narrow(address));
    VARIANT_BOOL ok = VARIANT_TRUE;
    line.dtm.As<fdt::IDtmParameter>()->SetParameters(u"", WithSetting(Export(line), u"QuillonAdd", address),
                                                     &ok);
    EXPECT_EQ(ok, VARIANT_FALSE);
  }
  xml::Document document;
  ASSERT_TRUE(document.LoadXml(Export(line)));
  EXPECT_EQ(document.SelectSingleNode(u"//fdt:DtmVariable[@name='QuillonAdd']/fdt:Value/fdt:Display/@string")
                .Text(),
            u"2");
}

// Entries the channel cannot serve for what they hold carry a reason.
TEST_F(ChildAddressRoads, EveryEntryNotServedNamesItsReason) {
  DtmInstance& line = host_->CreateNew(kLineProgId);
  DtmInstance& child = host_->CreateNew(kDeviceProgId, &line);
  auto topology = TopologyOf(line);
  ASSERT_TRUE(topology);
  const std::u16string tag = child.entry.systemTag;
  const struct {
    const char* what;
    std::u16string entry;
  } cases[] = {
      {"letters", u"<DtmDevice fdt:systemTag='" + tag + u"'><BusAddress fdt:busAddress='x'/></DtmDevice>"},
      {"no address", u"<DtmDevice fdt:systemTag='" + tag + u"'/>"},
      {"negative", u"<DtmDevice fdt:systemTag='" + tag + u"'><BusAddress fdt:busAddress='-1'/></DtmDevice>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::u16string answer;
    ASSERT_EQ(
        topology->SetChildrenAddresses(u"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DtmDeviceList>" +
                                           c.entry + u"</DtmDeviceList></FDT>",
                                       &answer),
        S_OK);
    xml::Document reply;
    ASSERT_TRUE(reply.LoadXml(answer));
    const std::u16string error =
        reply.SelectSingleNode(u"//DtmDevice").GetAttribute(u"errorDescription").value_or(u"");
    EXPECT_NE(error, u"Address is not set successfully.") << "no reason given";
    EXPECT_FALSE(error.empty()) << Narrow(answer);
  }
}

}  // namespace
}  // namespace frame
