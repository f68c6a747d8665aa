// QuillonDTM as a frame meets it: registered and created through the registry, with a device DTM of
// another library placed under its channel, reaching its device over the driver-server stand-in.
#include <algorithm>
#include <thread>

#include "com/registry.h"
#include "dtmbase/apartment.h"
#include "quillon_fixture.h"
#include "simulator/profiles/krn40_profile.h"

namespace quillon_test {
namespace {

std::string ModulePath(const std::string& name) {
  return ModuleDirectory() + "/" + name + ".so";
}

// These DTMs come out of shared libraries and are held only as interface pointers, so they go into
// the fixture's owned list but not into quillons, whose entries TearDown also joins through
// Core().
class QuillonModuleTest : public QuillonTest {
 protected:
  void SetUp() override {
    QuillonTest::SetUp();
    ASSERT_EQ(com::RegisterModule(ModulePath("QuillonDTM")), S_OK) << com::LastModuleError();
  }
  // Takes a DTM made through the registry along the frame's road to Configured.
  com::ComPtr<fdt::IDtm> NewThroughRegistry(const std::u16string& progId, const std::u16string& systemTag,
                                            const std::u16string& deviceType) {
    auto dtm = com::CreateInstance<fdt::IDtm>(progId);
    EXPECT_TRUE(dtm) << com::LastModuleError();
    // EXPECT_TRUE records the failure but does not return, so a null DTM has to leave here before
    // the calls below go through it.
    if (!dtm) return dtm;
    // Owned before the first call on it, so TearDown releases the DTM even when one of the steps
    // below fails.
    Own(dtm);
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(dtm.As<fdt::IPersistStreamInit>()->InitNew(), S_OK);
    EXPECT_EQ(dtm->Environment(systemTag, frame.get(), &ok), S_OK);
    EXPECT_EQ(dtm->InitNew(deviceType, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_EQ(dtm->Config(u"", &ok), S_OK);
    // No parent tag is passed, so the frame answers GetParentNodes for this DTM with an empty
    // list.
    frame->Place(systemTag, dtm);
    return dtm;
  }
  // Gives a null pointer both when the DTM has no channel interface and when its channel list is
  // empty; the caller has to check.
  static com::ComPtr<fdt::IFdtChannel> ChannelOfDtm(const com::ComPtr<fdt::IDtm>& dtm) {
    std::vector<com::ComPtr<fdt::IFdtChannel>> channels;
    const auto owner = dtm.As<fdt::IDtmChannel>();
    if (owner) owner->GetChannels(&channels);
    return channels.empty() ? com::ComPtr<fdt::IFdtChannel>() : channels.front();
  }
  void ReleaseCommunicationOf(fdt::IDtm& dtm) {
    // The count is taken before the request because the frame may be told while the call is still
    // running; read afterwards, it could already include this release and the wait would expect
    // one more.
    const int before = frame->PreparedToReleaseCount();
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(dtm.PrepareToReleaseCommunication(&ok), S_OK);
    ASSERT_TRUE(frame->WaitPreparedToRelease(before + 1, 20s));
    ASSERT_EQ(dtm.ReleaseCommunication(&ok), S_OK);
  }
};

TEST_F(QuillonModuleTest, TheLibraryRegistersItsDtmInTheFirstCategoryOnlyAndItsLinkClass) {
  com::Registry registry;
  const auto dtm = registry.FindByProgId(u"QuillonDTM.DTMCore.1");
  ASSERT_TRUE(dtm);
  EXPECT_EQ(dtm->clsid, quillon::kClassId);
  // Comparing the whole vector makes a further category fail the test, not just a missing one.
  EXPECT_EQ(dtm->categories, std::vector<com::GUID>{com::CATID_FDT_DTM});
  const auto link = registry.FindByProgId(u"QuillonDTM.QuillonCommunication.1");
  ASSERT_TRUE(link);
  EXPECT_EQ(link->clsid, quillon::kQuillonCommunicationClassId);
  // Creating an object shows that the class id leads to a working factory, which the registry
  // entry alone does not.
  EXPECT_TRUE(com::CreateInstance<quillon::IQuillonCommunication>(quillon::kQuillonCommunicationClassId));
}

TEST_F(QuillonModuleTest, TwoKrn40sUnderTheChannelGetTheirAddressesAndUploadEachFromItsOwnDevice) {
  if (com::RegisterModule(ModulePath("KRN40DTM")) != S_OK) GTEST_SKIP() << "KRN40DTM is not built";
  // No DTM is given address 5: its slave is there so that a request gone astray would show in its
  // access log.
  bus.Plug(5, sim::Krn40Profile());
  bus.Plug(7, sim::Krn40Profile());
  bus.Plug(9, sim::Krn40Profile());

  auto quillon = NewThroughRegistry(u"QuillonDTM.DTMCore.1", u"Quillon_1", kQuillonDeviceType);
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(quillon->SetCommunication(parent.get(), &ok), S_OK);
  const auto channel = ChannelOfDtm(quillon);
  ASSERT_TRUE(channel);

  CDeviceType type;
  type.LoadFromXML(
      u"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:VersionInformation/>"
      u"</fdt:DtmDeviceType>");
  type.SetVersionInfo(u"KRN40", u"Korlen", u"1.00", u"2017-04-07");
  auto first = NewThroughRegistry(u"KRN40DTM.DTMCore.1", u"KRN40_1", type.WriteToXML());
  auto second = NewThroughRegistry(u"KRN40DTM.DTMCore.1", u"KRN40_2", type.WriteToXML());
  ASSERT_TRUE(first && second);

  std::u16string answer;
  ASSERT_EQ(channel.As<fdt::IFdtChannelSubTopology>()->SetChildrenAddresses(
                u"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DtmDeviceList>"
                u"<DtmDevice fdt:systemTag='KRN40_1'><BusAddress fdt:busAddress='7'/></DtmDevice>"
                u"<DtmDevice fdt:systemTag='KRN40_2'><BusAddress fdt:busAddress='9'/></DtmDevice>"
                u"</DtmDeviceList></FDT>",
                &answer),
            S_OK);
  // The call's S_OK is not enough: the answer document must also carry no error entry for either
  // child.
  EXPECT_EQ(answer.find(u"errorInfo"), std::u16string::npos) << Narrow(answer);

  // Set only after the addresses are assigned, because the connects that follow must already carry
  // 7 and 9.
  for (auto* device : {&first, &second})
    ASSERT_EQ((*device)->SetCommunication(channel.As<fdt::IFdtCommunication>().get(), &ok), S_OK);
  // Polls for up to 5 s (500 times 10 ms); the assertion after it decides whether both objects
  // connected.
  for (int i = 0; i < 500 && host.ConnectedObjects() < 2; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(host.ConnectedObjects(), 2);
  std::vector<std::u16string> addresses;
  for (const auto& call : CallsOf(sim::DriverMethod::Connect)) addresses.push_back(call.arguments.at(1));
  // Either child may connect first, so the addresses are sorted; comparing the full list also
  // catches a repeated connect.
  std::sort(addresses.begin(), addresses.end());
  EXPECT_EQ(addresses, (std::vector<std::u16string>{u"7", u"9"}));

  // Both uploads at once: their reads meet in QuillonDTM's one job queue, each on its own link.
  ASSERT_EQ(first.As<fdt::IDtmOnlineParameter>()->UploadRequest(u"up1", u"", &ok), S_OK);
  ASSERT_EQ(second.As<fdt::IDtmOnlineParameter>()->UploadRequest(u"up2", u"", &ok), S_OK);
  // The optional tells three outcomes apart: true for success, false for a failed upload, nullopt
  // when nothing came within 60 s.
  EXPECT_EQ(frame->WaitUploadFinished(u"up1", 60s), std::optional<bool>(true));
  EXPECT_EQ(frame->WaitUploadFinished(u"up2", 60s), std::optional<bool>(true));
  // Without this check two empty logs would pass the size comparison below. Equal sizes are
  // expected because both slaves have the same profile.
  EXPECT_FALSE(bus.AccessLog(7).empty());
  EXPECT_EQ(bus.AccessLog(7).size(), bus.AccessLog(9).size());
  EXPECT_TRUE(bus.AccessLog(5).empty());

  // The children go first, since their links run through the channel of the QuillonDTM released
  // after them.
  for (auto* device : {&first, &second}) ReleaseCommunicationOf(**device);
  ReleaseCommunicationOf(*quillon);
  // Has to be checked in the test body, as TearDown resets the host.
  EXPECT_EQ(host.LiveObjects(), 0);
}

}  // namespace
}  // namespace quillon_test
