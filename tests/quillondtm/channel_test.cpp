// The channel "Profibus Channel" and the bus addresses it gives the device DTMs below it.
#include <thread>

#include "com/text.h"
#include "dtmbase/logger.h"
#include "quillon_fixture.h"
#include "xml/dom.h"

namespace quillon_test {
namespace {

using DeviceObject = CDTMCore<TestDeviceCore>;

class QuillonChannelTest : public QuillonTest {
 protected:
  // `line`: the system tag of the line the frame places it below; empty: known to the frame alone.
  com::ComPtr<DeviceObject> PlaceDevice(const std::u16string& systemTag, const std::u16string& line = {}) {
    auto device = CreateDtm<TestDeviceCore>();
    MakeNew(*device, *frame, systemTag, kTestDeviceType);
    frame->Place(systemTag, com::ComPtr<fdt::IDtm>(device.get()), line);
    Own(com::ComPtr<fdt::IDtm>(device.get()));
    return device;
  }
  // A device placed as a frame places it below the channel: the channel is told of it.
  com::ComPtr<DeviceObject> PlaceChild(QuillonObject& quillon, const std::u16string& systemTag) {
    auto device = PlaceDevice(systemTag);
    const auto topology = ChannelOf(quillon).As<fdt::IFdtChannelSubTopology>();
    EXPECT_TRUE(topology);
    if (topology) {
      EXPECT_EQ(topology->OnChildChanged(systemTag, VARIANT_TRUE), S_OK);
    }
    return device;
  }
  // SetChildrenAddresses with one entry per (system tag, addresses).
  std::u16string SetAddresses(
      QuillonObject& quillon,
      const std::vector<std::pair<std::u16string, std::vector<std::u16string>>>& entries) {
    std::u16string list =
        u"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml' xmlns:devList='x-schema:DTMDeviceListSchema.xml'>"
        u"<devList:DtmDeviceList>";
    for (const auto& [tag, addresses] : entries) {
      list += u"<devList:DtmDevice fdt:systemTag='" + tag + u"'>";
      for (const auto& address : addresses)
        list += u"<devList:BusAddress fdt:busAddress='" + address + u"'/>";
      list += u"</devList:DtmDevice>";
    }
    list += u"</devList:DtmDeviceList></FDT>";
    const auto topology = ChannelOf(quillon).As<fdt::IFdtChannelSubTopology>();
    EXPECT_TRUE(topology);
    std::u16string answer;
    EXPECT_EQ(topology->SetChildrenAddresses(list, &answer), S_OK);
    return answer;
  }
  static std::vector<std::u16string> ErrorsOf(const std::u16string& answer) {
    xml::Document document;
    EXPECT_TRUE(document.LoadXml(answer));
    std::vector<std::u16string> errors;
    for (const xml::Node& device : document.SelectNodes(u"//devList:DtmDevice"))
      errors.push_back(device.GetAttribute(u"errorDescription").value_or(u"") +
                       device.GetAttribute(u"errorInfo").value_or(u""));
    return errors;
  }
  static std::u16string AddressOf(DeviceObject& device) {
    return device.Core().busInformation.GetBusAddressText();
  }
};

TEST_F(QuillonChannelTest, TwoInstancesEachOfferTheirOwnProfibusChannel) {
  auto first = NewQuillon(false, u"Q1");
  auto second = NewQuillon(false, u"Q2");
  const auto a = ChannelOf(*first).As<fdt::IFdtChannel>();
  const auto b = ChannelOf(*second).As<fdt::IFdtChannel>();
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.get(), b.get());
  std::u16string path;
  ASSERT_EQ(a->GetChannelPath(&path), S_OK);
  EXPECT_EQ(path, u"Profibus Channel");
  std::u16string parameters;
  ASSERT_EQ(a->GetChannelParameters(&parameters), S_OK);
  EXPECT_NE(parameters.find(u"036D1499-387B-11D4-86E1-00E0987270B9"), std::u16string::npos);
  // A device DTM has no channel to offer.
  auto device = PlaceDevice(u"Dev");
  EXPECT_FALSE(com::ComPtr<DeviceObject>(device).As<fdt::IDtmChannel>());
}

TEST_F(QuillonChannelTest, TwoDevicesPlacedUnderTheChannelGetTheirBusAddresses) {
  auto quillon = NewQuillon(false);
  auto first = PlaceDevice(u"Dev5");
  auto second = PlaceDevice(u"Dev7");
  const std::u16string answer = SetAddresses(*quillon, {{u"Dev5", {u"5"}}, {u"Dev7", {u"7"}}});
  EXPECT_EQ(AddressOf(*first), u"5");
  EXPECT_EQ(AddressOf(*second), u"7");
  EXPECT_EQ(ErrorsOf(answer), (std::vector<std::u16string>{u"", u""}));
  // The child took the address through its own parameter hooks: its document says so too.
  std::u16string parameters;
  ASSERT_EQ(first->GetParameters(u"", &parameters), S_OK);
  CMasterSlaveBusInfo stated;
  stated.Parse(parameters);
  EXPECT_EQ(stated.GetBusAddressText(), u"5");
}

struct AddressCase {
  const char* name;
  std::vector<std::u16string> addresses;
  std::u16string expectedAddress;  // the child's address afterwards
  bool failed;
  std::u16string reason = {};  // what the entry's error adds to "Address is not set successfully."
};

class QuillonAddressCases : public QuillonChannelTest, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(QuillonAddressCases, TheFirstAddressThatGoesThroughIsTheChildsAndAnEntryWithoutOneIsMarked) {
  const AddressCase& c = GetParam();
  auto quillon = NewQuillon(false);
  auto device = PlaceDevice(u"Dev");
  auto other = PlaceDevice(u"Other");
  // A second entry after it is served whatever became of the first.
  const std::u16string answer = SetAddresses(*quillon, {{u"Dev", c.addresses}, {u"Other", {u"9"}}});
  EXPECT_EQ(AddressOf(*device), c.expectedAddress);
  EXPECT_EQ(AddressOf(*other), u"9");
  const std::u16string expectedError = c.failed ? u"Address is not set successfully." + c.reason + u"1" : u"";
  EXPECT_EQ(ErrorsOf(answer), (std::vector<std::u16string>{expectedError, u""}));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, QuillonAddressCases,
    ::testing::Values(
        AddressCase{"single", {u"5"}, u"5", false},
        AddressCase{"outOfRangeThenGood", {u"300", u"7"}, u"7", false},
        AddressCase{"firstWins", {u"12", u"13"}, u"12", false},
        // Every entry not served says why.
        AddressCase{
            "notANumber", {u"x5"}, u"0", true, u" Bus address 'x5' is no station address (0 to 126)."},
        AddressCase{"signed", {u"+5"}, u"0", true, u" Bus address '+5' is no station address (0 to 126)."},
        AddressCase{"negative", {u"-1"}, u"0", true, u" Bus address '-1' is no station address (0 to 126)."},
        AddressCase{"empty", {u""}, u"0", true, u" Bus address '' is no station address (0 to 126)."},
        AddressCase{"notANumberThenGood", {u"x", u"8"}, u"8", false},
        AddressCase{"none", {}, u"0", true, u" The entry names no bus address."},
        // Only a station address (0 to 126) reaches a slave.
        AddressCase{"highestStation", {u"126"}, u"126", false},
        AddressCase{
            "noStation127", {u"127"}, u"0", true, u" Bus address 127 is no station address (0 to 126)."},
        AddressCase{
            "noStation200", {u"200"}, u"0", true, u" Bus address 200 is no station address (0 to 126)."},
        AddressCase{
            "noStation255", {u"255"}, u"0", true, u" Bus address 255 is no station address (0 to 126)."},
        AddressCase{"noStationThenGood", {u"255", u"6"}, u"6", false},
        AddressCase{
            "noStation300", {u"300"}, u"0", true, u" Bus address 300 is no station address (0 to 126)."},
        AddressCase{"noStationHuge",
                    {u"0099999999999999999999"},
                    u"0",
                    true,
                    u" Bus address 99999999999999999999 is no station address (0 to 126)."},
        AddressCase{"leadingZeros", {u"007"}, u"7", false},
        // The master (QuillonAdd, 2 by default) is a station of the bus itself.
        AddressCase{"mastersOwn", {u"2"}, u"0", true, u" Bus address 2 is the master's own (QuillonAdd)."},
        AddressCase{"mastersOwnThenGood", {u"002", u"3"}, u"3", false}),
    [](const auto& info) { return std::string(info.param.name); });

// One slave per station address: an address another child holds, or an earlier entry of the same
// request took, is refused on the entry with the holder named, and nothing of the entry is stored.
TEST_F(QuillonChannelTest, AnAddressAnotherChildHoldsIsRefusedNamingTheHolder) {
  auto quillon = NewQuillon(false);
  auto first = PlaceChild(*quillon, u"Dev1");
  auto second = PlaceChild(*quillon, u"Dev2");
  auto third = PlaceChild(*quillon, u"Dev3");
  const std::u16string heldBy5 =
      u"Address is not set successfully. Bus address 5 is held by the DTM 'Dev1' (tag 'TestDevice').1";

  // In one request: the first entry takes 5, the second is refused.
  std::u16string answer = SetAddresses(*quillon, {{u"Dev1", {u"5"}}, {u"Dev2", {u"5"}}});
  EXPECT_EQ(ErrorsOf(answer), (std::vector<std::u16string>{u"", heldBy5}));
  EXPECT_EQ(AddressOf(*first), u"5");
  EXPECT_EQ(AddressOf(*second), u"0");

  // In a request of its own, with a child the request does not name holding the address.
  answer = SetAddresses(*quillon, {{u"Dev3", {u"5"}}});
  EXPECT_EQ(ErrorsOf(answer), (std::vector<std::u16string>{heldBy5}));
  EXPECT_EQ(AddressOf(*third), u"0");

  // A further address of the entry may still go through; a child keeps the address it holds.
  answer = SetAddresses(*quillon, {{u"Dev2", {u"5", u"6"}}, {u"Dev1", {u"5"}}});
  EXPECT_EQ(ErrorsOf(answer), (std::vector<std::u16string>{u"", u""}));
  EXPECT_EQ(AddressOf(*first), u"5");
  EXPECT_EQ(AddressOf(*second), u"6");

  // An address a child of the request gives up earlier in it is free for a later entry.
  answer = SetAddresses(*quillon, {{u"Dev1", {u"7"}}, {u"Dev3", {u"5"}}});
  EXPECT_EQ(ErrorsOf(answer), (std::vector<std::u16string>{u"", u""}));
  EXPECT_EQ(AddressOf(*first), u"7");
  EXPECT_EQ(AddressOf(*third), u"5");

  // A child removed from the channel holds nothing there any more.
  const auto topology = ChannelOf(*quillon).As<fdt::IFdtChannelSubTopology>();
  ASSERT_EQ(topology->OnChildChanged(u"Dev3", VARIANT_FALSE), S_OK);
  answer = SetAddresses(*quillon, {{u"Dev2", {u"5"}}});
  EXPECT_EQ(ErrorsOf(answer), (std::vector<std::u16string>{u""}));
  EXPECT_EQ(AddressOf(*second), u"5");
}

// A frame need not announce its children to the channel: a child the channel gave an address holds
// it for the next request, until the frame removes it.
TEST_F(QuillonChannelTest, AChildGivenAnAddressHoldsItThoughTheFrameNeverAnnouncedIt) {
  auto quillon = NewQuillon(false);
  auto first = PlaceDevice(u"Dev1");
  auto second = PlaceDevice(u"Dev2");
  ASSERT_EQ(ErrorsOf(SetAddresses(*quillon, {{u"Dev1", {u"9"}}})), (std::vector<std::u16string>{u""}));
  EXPECT_EQ(
      ErrorsOf(SetAddresses(*quillon, {{u"Dev2", {u"9"}}})),
      (std::vector<std::u16string>{
          u"Address is not set successfully. Bus address 9 is held by the DTM 'Dev1' (tag 'TestDevice').1"}));
  EXPECT_EQ(AddressOf(*second), u"0");

  const auto topology = ChannelOf(*quillon).As<fdt::IFdtChannelSubTopology>();
  ASSERT_EQ(topology->OnChildChanged(u"Dev1", VARIANT_FALSE), S_OK);
  EXPECT_EQ(ErrorsOf(SetAddresses(*quillon, {{u"Dev2", {u"9"}}})), (std::vector<std::u16string>{u""}));
  EXPECT_EQ(AddressOf(*second), u"9");
}

// The channel hands a child only its new bus information: no tag and no variables, which the child
// keeps, so an import that lands between the channel's read and its write is not put back.
TEST_F(QuillonChannelTest, AChildIsHandedItsBusInformationWithoutItsTagOrVariables) {
  auto quillon = NewQuillon(false);
  auto device = PlaceDevice(u"Dev1");
  ASSERT_EQ(ErrorsOf(SetAddresses(*quillon, {{u"Dev1", {u"9"}}})), (std::vector<std::u16string>{u""}));
  EXPECT_EQ(AddressOf(*device), u"9");
  xml::Document handed;
  ASSERT_TRUE(handed.LoadXml(device->Core().lastImport));
  EXPECT_TRUE(handed.SelectSingleNode(u"//MasterSlaveBus"));
  EXPECT_FALSE(handed.SelectSingleNode(u"//DtmDevice/@fdt:tag"));
  EXPECT_FALSE(handed.SelectSingleNode(u"//ExportedVariables"));
}

// A request may move children along: an address a child of the request gives up later in it is the
// earlier entry's. Children that would swap addresses each keep theirs, and hear who holds it.
TEST_F(QuillonChannelTest, ChildrenMovedAlongInOneRequestEachTakeTheNewAddress) {
  auto quillon = NewQuillon(false);
  const com::ComPtr<DeviceObject> devices[] = {PlaceChild(*quillon, u"Dev1"), PlaceChild(*quillon, u"Dev2"),
                                               PlaceChild(*quillon, u"Dev3")};
  const auto addresses = [&] {
    std::vector<std::u16string> all;
    for (const auto& device : devices) all.push_back(AddressOf(*device));
    return all;
  };
  ASSERT_EQ(ErrorsOf(SetAddresses(*quillon, {{u"Dev1", {u"5"}}, {u"Dev2", {u"6"}}, {u"Dev3", {u"7"}}})),
            (std::vector<std::u16string>{u"", u"", u""}));

  // 5 to 6 while 6 goes to 7 and 7 to 8, the first named first.
  std::u16string answer = SetAddresses(*quillon, {{u"Dev1", {u"6"}}, {u"Dev2", {u"7"}}, {u"Dev3", {u"8"}}});
  EXPECT_EQ(ErrorsOf(answer), (std::vector<std::u16string>{u"", u"", u""}));
  EXPECT_EQ(addresses(), (std::vector<std::u16string>{u"6", u"7", u"8"}));

  // A swap moves nobody.
  answer = SetAddresses(*quillon, {{u"Dev1", {u"7"}}, {u"Dev2", {u"6"}}});
  EXPECT_EQ(
      ErrorsOf(answer),
      (std::vector<std::u16string>{
          u"Address is not set successfully. Bus address 7 is held by the DTM 'Dev2' (tag 'TestDevice').1",
          u"Address is not set successfully. Bus address 6 is held by the DTM 'Dev1' (tag 'TestDevice').1"}));
  EXPECT_EQ(addresses(), (std::vector<std::u16string>{u"6", u"7", u"8"}));

  // A child whose own move is refused keeps the address the earlier entry waited for.
  answer = SetAddresses(*quillon, {{u"Dev1", {u"7"}}, {u"Dev2", {u"8"}}});
  EXPECT_EQ(
      ErrorsOf(answer),
      (std::vector<std::u16string>{
          u"Address is not set successfully. Bus address 7 is held by the DTM 'Dev2' (tag 'TestDevice').1",
          u"Address is not set successfully. Bus address 8 is held by the DTM 'Dev3' (tag 'TestDevice').1"}));
  EXPECT_EQ(addresses(), (std::vector<std::u16string>{u"6", u"7", u"8"}));
}

// Two frame threads setting two children to one address at once: one child takes it, the other's
// entry names it as the holder.
TEST_F(QuillonChannelTest, TwoFrameThreadsAtOnceGiveAnAddressToOneChildOnly) {
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    auto quillon = NewQuillon(false);
    const std::u16string tags[] = {u"A" + com::FormatDecimal(round), u"B" + com::FormatDecimal(round)};
    const com::ComPtr<DeviceObject> devices[] = {PlaceChild(*quillon, tags[0]),
                                                 PlaceChild(*quillon, tags[1])};
    std::u16string answers[2];
    std::thread first([&] { answers[0] = SetAddresses(*quillon, {{tags[0], {u"5"}}}); });
    std::thread second([&] { answers[1] = SetAddresses(*quillon, {{tags[1], {u"5"}}}); });
    first.join();
    second.join();
    const int taker = AddressOf(*devices[0]) == u"5" ? 0 : 1;
    EXPECT_EQ(AddressOf(*devices[taker]), u"5");
    EXPECT_EQ(AddressOf(*devices[1 - taker]), u"0");
    EXPECT_EQ(ErrorsOf(answers[taker]), (std::vector<std::u16string>{u""}));
    EXPECT_EQ(
        ErrorsOf(answers[1 - taker]),
        (std::vector<std::u16string>{u"Address is not set successfully. Bus address 5 is held by the DTM '" +
                                     tags[taker] + u"' (tag 'TestDevice').1"}));
  }
}

// A child the frame does not find (one it just removed) is no reason to leave the request: its entry
// says why it was not served, and every other entry is served.
TEST_F(QuillonChannelTest, AnEntryOfAnUnknownChildNamesItAndTheOthersAreServed) {
  auto quillon = NewQuillon(false);
  auto device = PlaceDevice(u"Dev");
  auto other = PlaceDevice(u"Other");
  const std::u16string answer =
      SetAddresses(*quillon, {{u"Ghost", {u"6"}}, {u"Dev", {u"4"}}, {u"Gone", {u"7"}}, {u"Other", {u"5"}}});
  EXPECT_EQ(AddressOf(*device), u"4");
  EXPECT_EQ(AddressOf(*other), u"5");
  EXPECT_EQ(ErrorsOf(answer),
            (std::vector<std::u16string>{
                u"Address is not set successfully. There is no DTM 'Ghost' in the project.1", u"",
                u"Address is not set successfully. There is no DTM 'Gone' in the project.1", u""}));
}

// The master is a station of its line: an import of QuillonAdd that a child holds is refused with the
// holder named, and the setting stays; a free one is taken.
TEST_F(QuillonChannelTest, AMasterAddressAChildHoldsIsNotImported) {
  auto quillon = NewQuillon(false);
  auto child = PlaceChild(*quillon, u"Dev1");
  ASSERT_EQ(ErrorsOf(SetAddresses(*quillon, {{u"Dev1", {u"5"}}})), (std::vector<std::u16string>{u""}));
  const auto import = [&](const std::u16string& address) {
    std::u16string exported;
    EXPECT_EQ(quillon->GetParameters(u"", &exported), S_OK);
    xml::Document document;
    EXPECT_TRUE(document.LoadXml(exported));
    document.SelectSingleNode(u"//fdt:DtmVariable[@name='QuillonAdd']/fdt:Value/fdt:Display")
        .SetAttribute(u"string", address);
    VARIANT_BOOL ok = VARIANT_FALSE;
    quillon->SetParameters(u"", document.Xml(), &ok);
    return ok != VARIANT_FALSE;
  };
  CLogger::Instance().ClearEntries();
  EXPECT_FALSE(import(u"5"));
  EXPECT_EQ(quillon->Core().ReadSetting(quillon::kQuillonAdd), u"2");
  bool named = false;
  for (const LogEntry& entry : CLogger::Instance().Entries())
    named = named ||
            entry.detail == u"QuillonAdd '5': Bus address 5 is held by the DTM 'Dev1' (tag 'TestDevice').";
  EXPECT_TRUE(named);
  EXPECT_TRUE(import(u"6"));
  EXPECT_EQ(quillon->Core().ReadSetting(quillon::kQuillonAdd), u"6");
  EXPECT_EQ(AddressOf(*child), u"5");
}

// A line saved and loaded knows the children the frame places below it before the frame announces
// any: a new child is never given an address one of them holds. It learns them from the frame when it
// needs them, so a line the user did not change stays clean.
TEST_F(QuillonChannelTest, ALineLoadedAgainKnowsTheAddressesItsChildrenHoldAndStaysClean) {
  auto quillon = NewQuillon(false);
  auto first = PlaceDevice(u"Dev1", u"Quillon1");
  auto second = PlaceDevice(u"Dev2", u"Quillon1");
  ASSERT_EQ(ErrorsOf(SetAddresses(*quillon, {{u"Dev1", {u"5"}}, {u"Dev2", {u"6"}}})),
            (std::vector<std::u16string>{u"", u""}));
  auto reloaded = SavedAndLoaded(*quillon);
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(reloaded->Environment(u"Quillon1", frame.get(), &ok), S_OK);
  ASSERT_EQ(reloaded->Config(u"", &ok), S_OK);
  EXPECT_EQ(reloaded->IsDirty(), S_FALSE);
  auto fresh = PlaceDevice(u"Dev3", u"Quillon1");
  EXPECT_EQ(
      ErrorsOf(SetAddresses(*reloaded, {{u"Dev3", {u"5"}}, {u"Dev3", {u"6"}}})),
      (std::vector<std::u16string>{
          u"Address is not set successfully. Bus address 5 is held by the DTM 'Dev1' (tag 'TestDevice').1",
          u"Address is not set successfully. Bus address 6 is held by the DTM 'Dev2' (tag 'TestDevice').1"}));
  EXPECT_EQ(AddressOf(*fresh), u"0");
  // The frame announces the children it placed, as on opening a project: nothing to store.
  const auto topology = ChannelOf(*reloaded).As<fdt::IFdtChannelSubTopology>();
  for (const char16_t* child : {u"Dev1", u"Dev2", u"Dev3"})
    ASSERT_EQ(topology->OnChildChanged(child, VARIANT_TRUE), S_OK);
  EXPECT_EQ(reloaded->IsDirty(), S_FALSE);

  // A child the frame removes holds nothing on the line any more.
  ASSERT_EQ(topology->OnChildChanged(u"Dev1", VARIANT_FALSE), S_OK);
  frame->Remove(u"Dev1");
  EXPECT_EQ(ErrorsOf(SetAddresses(*reloaded, {{u"Dev3", {u"5"}}})), (std::vector<std::u16string>{u""}));
  EXPECT_EQ(AddressOf(*fresh), u"5");
  EXPECT_EQ(reloaded->IsDirty(), S_FALSE);
}

TEST_F(QuillonChannelTest, ADetachedChannelRefusesEverything) {
  com::ComPtr<fdt::IFdtCommunication> channel;
  {
    auto quillon = NewQuillon(true);
    channel = ChannelOf(*quillon);
    quillons.clear();
    owned.clear();
    ReleaseDtm(*quillon);
  }
  ASSERT_TRUE(channel);
  VARIANT_BOOL accepted = VARIANT_TRUE;
  EXPECT_TRUE(FAILED(channel->TransactionRequest(u"i", u"<FDT/>", &accepted)));
  EXPECT_EQ(accepted, VARIANT_FALSE);
}

}  // namespace
}  // namespace quillon_test
