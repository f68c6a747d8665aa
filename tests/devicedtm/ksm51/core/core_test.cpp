// The KSM51-P's own data set and description: the 13-variable table, the defaults of a new instance,
// the offline view, and what the DTM tells the frame about itself.
#include "com/stream.h"
#include "devicedtm/ksm/ksm_description.h"
#include "ksm51_fixture.h"
#include "xml/dom.h"

namespace ksm51::test {
namespace {

using ksm::test::ReplyElements;
using ksm::test::TagValue;
using CoreTest = Ksm51Test;

// One expected data-set row: the variable's name, its default as hexadecimal text, and the slot
// and index at which the device holds the parameter.
struct Row {
  const char16_t* name;
  const char16_t* defaultValue;
  int slot;
  int index;
};

// Kept in data-set order, not sorted by slot and index, because the tests pair entries by
// position. Entry k is data-set row k + 1, since row 0 is PVTypeTRD, which has no entry here:
// InputUnitScaleTRD is entry 6 and row 7.
const Row kRows[] = {
    {u"TargetAI", u"08", 1, 21},
    {u"OutScaleAI", u"44FA000000000000047E00", 1, 28},
    {u"ChannelAI", u"0000", 1, 30},
    {u"DampingAI", u"00000000", 1, 32},
    {u"FailSafeTypeAI", u"00", 1, 33},
    {u"FailSafeValueAI", u"00000000", 1, 34},
    {u"InputUnitScaleTRD", u"047E", 2, 46},
    {u"InputScaleTRD", u"44FA000000000000", 2, 50},
    {u"OutputUnitScaleTRD", u"047E", 2, 35},
    {u"OutScaleTRD", u"44FA000000000000", 2, 51},
    {u"PrimaryValueTypeTRD", u"0000", 2, 36},
    {u"LinearizationTypeTRD", u"00", 2, 49},
    {u"TempUnitTRD", u"03E9", 2, 44},
};

TEST_F(CoreTest, TheTableNamesTheThirteenVariablesWithKeyDefaultAndAddress) {
  const auto& table = Core().Identity().dataSet();
  // A wrong size ends the test here, before the loop below indexes table[k + 1] up to row 13.
  ASSERT_EQ(table.size(), std::size(kRows) + 1);
  krn::test::ExpectDataSetLengths(table, sim::Ksm51Profile());
  EXPECT_EQ(table[0].key, u"PVTypeTRD");
  for (std::size_t k = 0; k < std::size(kRows); ++k) {
    const auto& variable = table[k + 1];
    EXPECT_EQ(variable.name, kRows[k].name);
    EXPECT_EQ(variable.key, u"m_dtmVariables.m_o" + std::u16string(kRows[k].name));
    EXPECT_EQ(variable.defaultValue, kRows[k].defaultValue);
    ASSERT_TRUE(variable.address.has_value());
    EXPECT_EQ(variable.address->slot, kRows[k].slot) << Narrow(variable.name);
    EXPECT_EQ(variable.address->index, kRows[k].index) << Narrow(variable.name);
  }
}

TEST_F(CoreTest, ANewInstanceRegistersSixteenObjectsAndFourteenRepositoryEntries) {
  for (std::size_t k = 0; k < std::size(kRows); ++k) EXPECT_EQ(Value(k + 1), kRows[k].defaultValue);
  EXPECT_EQ(Core().Callback_GetTag(), u"KSM51-P");
  CPersistenceManager& persistence = Core().GetPersistenceManager();
  EXPECT_EQ(persistence.RegisteredCount(), 16u);
  EXPECT_EQ(persistence.Repository().Entries().size(), 14u);
  std::u16string progId;
  EXPECT_EQ(dtm_->GetActiveXProgId(u"<FDT><FunctionCall functionId='2'/></FDT>", &progId), S_OK);
  EXPECT_EQ(progId, u"PrjKSM51PDTM.UserCntrl");
}

TEST_F(CoreTest, OnlyTheKsm51DeviceTypeIsAcceptedAndTheInformationNamesIt) {
  auto otherFrame = com::ComPtr<krn::test::RecordingFrame>(new krn::test::RecordingFrame());
  // One name is the sibling model's, the other lacks only the hyphen, so a near match must be
  // refused as well. Each name gets its own new instance.
  for (const char16_t* name : {u"KSM50-P", u"KSM51P"}) {
    com::ComPtr<Dtm> dtm = CreateDtm();
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(dtm->InitNew(), S_OK);
    ASSERT_EQ(dtm->Environment(u"KSM_X", otherFrame.get(), &ok), S_OK);
    dtm->InitNew(ksm::test::DeviceTypeText(name), &ok);
    EXPECT_EQ(ok, VARIANT_FALSE) << Narrow(name);
    dtm->PrepareToRelease(&ok);
  }
  std::u16string information;
  ASSERT_EQ(dtm_->GetInformation(u"", &information), S_OK);
  xml::Document document;
  ASSERT_TRUE(document.LoadXml(information));
  // Two VersionInformation elements are told apart by their parent: the one under DtmInfo
  // describes the DTM, the one under DtmDeviceType the device.
  const xml::Node dtmVersion = document.SelectSingleNode(u"//DtmInfo/fdt:VersionInformation");
  EXPECT_EQ(dtmVersion.GetAttribute(u"name"), u"KSM51-P DTM");
  EXPECT_EQ(dtmVersion.GetAttribute(u"version"), u"1.05");
  const xml::Node deviceVersion = document.SelectSingleNode(u"//fdt:DtmDeviceType/fdt:VersionInformation");
  EXPECT_EQ(deviceVersion.GetAttribute(u"name"), u"KSM51-P");
  EXPECT_EQ(deviceVersion.GetAttribute(u"date"), u"2018-06-15");
  const xml::Node type = document.SelectSingleNode(u"//fdt:DtmDeviceType");
  EXPECT_EQ(type.GetAttribute(u"deviceTypeId"), u"3171");
  const std::u16string gsd = type.GetAttribute(u"deviceTypeInformation").value_or(u"");
  EXPECT_EQ(gsd, ksm::GsdText(u"KSM51-P", u"KSM51P"));
  // The comparison above would still pass if GsdText itself changed, so two fragments are pinned
  // literally. In the Module line the first \\n is a backslash and the letter n kept in the text,
  // while the later \n are real line breaks.
  EXPECT_NE(gsd.find(u"Bitmap_Device \t\t\t\t= \"KSM51P\"\n"), std::u16string::npos);
  EXPECT_NE(gsd.find(u"Module   = \"Total \"  \\n0x41,0x84,0x85\n3\n"), std::u16string::npos);
  EXPECT_EQ(Core().Callback_GetClassId(), com::MakeGuid("52ABA078-D705-4717-954B-4575568A7EA2"));
}

// What the offline save takes and refuses is in the family's every-device suite.
TEST_F(CoreTest, TheOfflineViewListsTheThirteenRows) {
  // Read returns only a status; the reply is fetched as a separate update, whose number here is
  // the code times 100: 91 gives 9100.
  ASSERT_EQ(Read(u"91"), S_OK);
  auto reply = NextUpdate();
  EXPECT_EQ(reply.first, 9100);
  const auto elements = ReplyElements(reply.second);
  // The reply starts at TargetAI, without row 0, so element k matches kRows[k]. The size is
  // asserted first because front, back and elements[6] need a filled vector.
  ASSERT_EQ(elements.size(), 13u);
  EXPECT_EQ(elements.front(), (TagValue{u"TargetAI", u"08"}));
  EXPECT_EQ(elements[6].tag, u"InputUnitScaleTRD");
  EXPECT_EQ(elements.back(), (TagValue{u"TempUnitTRD", u"03E9"}));
}

}  // namespace
}  // namespace ksm51::test
