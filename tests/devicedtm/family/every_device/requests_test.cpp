// The control's requests the family core answers alike for every device: the online state (90), the
// offline data set (91) and the offline save (92): the values it takes, "None" and the values it
// refuses.
#include <algorithm>
#include <set>

#include "com/text.h"
#include "dtmbase/logger.h"
#include "dtmbase/persistence/persistence_manager.h"
#include "every_device/any_device.h"
#include "support/device_dtm_helpers.h"
#include "xml/dom.h"

namespace family::test {
namespace {

using Requests = EveryDevice;
using krn::test::ReplyElements;
using krn::test::TagValue;
using krn::test::WaitUntil;

constexpr char16_t kOnline[] = u"<DTMInfo state='Online' />";
constexpr char16_t kOffline[] = u"<DTMInfo state='OffLine' />";

TEST_P(Requests, OnlineStateIsOfflineUntilTheConnectAndAgainAfterTheRelease) {
  ASSERT_EQ(Read(u"90"), S_OK);
  EXPECT_EQ(Replies(), (std::vector<Update>{{0, kOffline}}));
  Connect();
  ASSERT_EQ(Read(u"90"), S_OK);
  // Answered at once, then the queued command's empty reply.
  ASSERT_TRUE(WaitUntil([&] { return Replies().size() >= 3; }));
  EXPECT_EQ(Replies(), (std::vector<Update>{{0, kOffline}, {0, kOnline}, {0, u""}}));
  EXPECT_TRUE(bus_.AccessLog(kAddress).empty());
  ReleaseCommunication();
  ASSERT_EQ(Read(u"90"), S_OK);
  EXPECT_EQ(Replies().back(), (Update{0, kOffline}));
}

// A control names its page read on the request's ViewData; the page's reply carries the name back on
// its own, and nothing else changes: a reply without a page stays (0, "").
TEST_P(Requests, APageReplyCarriesBackTheNameItsRequestGave) {
  Connect();
  const std::u16string code = com::FormatDecimal(GetParam().firstVariablePage);
  const auto named = [&](const std::u16string& readCode) {
    std::u16string reply;
    std::u16string request = krn::test::RequestDocument({}, Identity().readRequestValues);
    request.insert(std::u16string(u"<ViewData").size(), u" requestId='r-7'");
    return dtm_.ui->RequestRead(readCode, request, &reply);
  };
  const auto nameOf = [](const std::u16string& reply) {
    xml::Document document;
    if (!document.LoadXml(reply)) return std::u16string(u"(no document)");
    return document.DocumentElement().GetAttribute(u"requestId").value_or(u"(none)");
  };
  ASSERT_EQ(named(code), S_OK);
  ASSERT_EQ(Read(code), S_OK);
  ASSERT_EQ(named(u"900"), S_OK);  // no page
  ASSERT_TRUE(WaitUntil([&] { return Replies().size() >= 3; }));
  const auto replies = Replies();
  ASSERT_EQ(replies.size(), 3u);
  EXPECT_EQ(replies[0].first, GetParam().firstVariablePage * 100);
  EXPECT_EQ(nameOf(replies[0].second), u"r-7");
  EXPECT_EQ(replies[1].first, GetParam().firstVariablePage * 100);
  EXPECT_EQ(nameOf(replies[1].second), u"(none)");
  EXPECT_EQ(ReplyElements(replies[0].second), ReplyElements(replies[1].second));
  EXPECT_EQ(replies[2], (Update{0, u""}));
}

TEST_P(Requests, TheOfflineDataSetListsEveryDeviceVariableWithItsValue) {
  Core().DataSetVariable(2).SetValue(std::u16string(u"0A0B"));
  ASSERT_EQ(Read(u"91"), S_OK);
  const auto replies = Replies();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].first, 9100);
  std::vector<TagValue> expected;
  for (std::size_t row = 1; row < Table().size(); ++row) expected.push_back({Table()[row].name, Value(row)});
  EXPECT_EQ(ReplyElements(replies[0].second), expected);
}

TEST_P(Requests, TheOfflineSaveStoresItsValuesAndMarksOnlyTheChangedVariables) {
  std::vector<std::u16string> values;
  for (std::size_t row = 1; row <= Identity().offlineSaveValues; ++row) values.push_back(Value(row));
  values[0] = values[0] == u"01" ? u"02" : u"01";
  for (std::size_t row = 1; row < Table().size(); ++row) Core().DataSetVariable(row).ClearDirty();
  ASSERT_EQ(Write(u"92", values), S_OK);
  for (std::size_t row = 1; row <= values.size(); ++row) {
    EXPECT_EQ(Value(row), values[row - 1]) << row;
    EXPECT_EQ(Core().DataSetVariable(row).IsDirty(), row == 1) << row;
  }
  EXPECT_EQ(Value(0), u"0000");  // PVTypeTRD is not the control's
  // The controls are sent the data set the save leaves, its changed variable marked.
  const auto replies = Replies();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].first, 9100);
  std::vector<TagValue> expected;
  for (std::size_t row = 1; row < Table().size(); ++row) expected.push_back({Table()[row].name, Value(row)});
  EXPECT_EQ(ReplyElements(replies[0].second, {Table()[1].name}), expected);
}

// A value of each variable's byte length, distinct per variable.
std::u16string OwnValue(std::size_t bytes, std::size_t row) {
  return std::u16string(2 * bytes - 2, u'0') + com::FormatDecimal(static_cast<std::int64_t>(row + 10));
}

// The save takes a value of each variable's length as sent; "None" (no value given) keeps the text
// held. It answers the controls with the data set, asks the frame to save and leaves the repository alone
// until the next import; values after those a save carries are not taken.
TEST_P(Requests, TheOfflineSaveTakesValuesOfEachLengthKeepsNoneAndAsksTheFrameToSave) {
  const std::size_t count = Identity().offlineSaveValues;
  std::vector<std::u16string> values;
  for (std::size_t row = 1; row <= Identity().writeRequestValues; ++row)
    values.push_back(row < Table().size() ? OwnValue(Table()[row].bytes, row) : u"None");
  values[3] = u"None";
  std::vector<std::u16string> before;
  for (std::size_t row = 0; row < Table().size(); ++row) before.push_back(Value(row));
  const std::size_t saves = FrameLog().Count("SaveRequest");
  ASSERT_EQ(Write(u"92", values), S_OK);
  for (std::size_t row = 1; row < Table().size(); ++row)
    EXPECT_EQ(Value(row), row > count || row == 4 ? before[row] : values[row - 1])
        << Narrow(Table()[row].name);
  EXPECT_EQ(Value(0), u"0000");  // PVTypeTRD is not the control's
  EXPECT_EQ(Core().GetPersistenceManager().Repository().GetValue(Table()[1].key).bstr(), before[1]);
  EXPECT_EQ(Replies().size(), 1u);  // the data set it leaves, sent to every control
  EXPECT_GT(FrameLog().Count("SaveRequest"), saves);
  EXPECT_EQ(dtm_.persist->IsDirty(), S_OK);
  // The offline view marks every value the save changed.
  std::set<std::u16string> changed;
  for (std::size_t row = 1; row < Table().size(); ++row)
    if (Value(row) != before[row]) changed.insert(Table()[row].name);
  ASSERT_EQ(Read(u"91"), S_OK);
  const auto elements = ReplyElements(Replies().back().second, changed);
  ASSERT_EQ(elements.size(), Table().size() - 1);
  EXPECT_EQ(elements[0], (TagValue{Table()[1].name, values[0]}));
  EXPECT_EQ(elements[3], (TagValue{Table()[4].name, before[4]}));
}

// One unusable value (a byte more than its variable has, or not hex of whole bytes) refuses the
// whole save: nothing stored, nothing marked changed, no save asked for, and one warning names each
// unusable variable and why.
TEST_P(Requests, AnOfflineSaveWithAnUnusableValueIsRefusedWholeAndLogsWhy) {
  for (std::size_t row = 0; row < Table().size(); ++row) Core().DataSetVariable(row).ClearDirty();
  CLogger::Instance().ClearEntries();
  std::vector<std::u16string> values(Identity().offlineSaveValues, u"None");
  values[0] = OwnValue(Table()[1].bytes, 1);  // usable
  const std::size_t longer = Table()[2].bytes + 1;
  values[1] = OwnValue(longer, 2);
  values[2] = u"XY";
  std::vector<std::u16string> before;
  for (std::size_t row = 0; row < Table().size(); ++row) before.push_back(Value(row));
  const std::size_t saves = FrameLog().Count("SaveRequest");
  EXPECT_EQ(Write(u"92", values), E_INVALIDARG);
  for (std::size_t row = 0; row < Table().size(); ++row) {
    EXPECT_EQ(Value(row), before[row]) << row;
    EXPECT_FALSE(Core().DataSetVariable(row).IsDirty()) << row;
  }
  EXPECT_EQ(FrameLog().Count("SaveRequest"), saves);
  std::vector<std::u16string> warnings;
  for (const LogEntry& entry : CLogger::Instance().Entries())
    if (entry.level == LOG_LEVEL_WARNING) warnings.push_back(entry.detail);
  ASSERT_EQ(warnings.size(), 1u);
  const auto decimal = [](std::size_t n) { return com::FormatDecimal(static_cast<std::int64_t>(n)); };
  EXPECT_EQ(warnings[0], u"Values refused, nothing stored: " + Table()[2].name + u": the value '" +
                             values[1] + u"' has " + decimal(longer) + u" bytes where the parameter has " +
                             decimal(Table()[2].bytes) + u"; " + Table()[3].name +
                             u": the value 'XY' is not hexadecimal text of whole bytes");
}

// A value beyond those the save takes refuses the whole save, with the reason; "None" there gives
// nothing and is no reason to refuse.
TEST_P(Requests, AnOfflineSaveGivingMoreValuesThanItTakesIsRefusedWhole) {
  const std::size_t count = Identity().offlineSaveValues;
  std::vector<std::u16string> values;
  for (std::size_t row = 1; row <= count; ++row) values.push_back(Value(row));
  values[0] = OwnValue(Table()[1].bytes, 1);
  values.push_back(u"01");
  const std::u16string before = Value(1);
  const std::size_t attributes = std::max(Identity().writeRequestValues, count + 1);
  CLogger::Instance().ClearEntries();
  std::u16string reply;
  EXPECT_EQ(dtm_.ui->RequestWrite(u"92", krn::test::RequestDocument(values, attributes), &reply),
            E_INVALIDARG);
  EXPECT_EQ(Value(1), before);
  std::vector<std::u16string> warnings;
  for (const LogEntry& entry : CLogger::Instance().Entries())
    if (entry.level == LOG_LEVEL_WARNING) warnings.push_back(entry.detail);
  const auto decimal = [](std::size_t n) { return com::FormatDecimal(static_cast<std::int64_t>(n)); };
  EXPECT_EQ(warnings, (std::vector<std::u16string>{u"Values refused, nothing stored: the offline save takes "
                                                   u"Attribute1 to Attribute" +
                                                   decimal(count) + u", the request gives Attribute" +
                                                   decimal(count + 1)}));

  values.back() = u"None";
  EXPECT_EQ(dtm_.ui->RequestWrite(u"92", krn::test::RequestDocument(values, attributes), &reply), S_OK);
  EXPECT_EQ(Value(1), values[0]);
}

// A text the data set already holds is taken back unchanged whatever its form (a project stored by
// an earlier version may hold one of another length), so a control can always send what it read.
TEST_P(Requests, AnOfflineSaveMaySendBackATextTheDataSetHoldsWhateverItsForm) {
  const std::u16string odd = OwnValue(Table()[4].bytes + 1, 4);
  Core().DataSetVariable(4).SetValue(odd);
  std::vector<std::u16string> values;
  for (std::size_t row = 1; row <= Identity().offlineSaveValues; ++row) values.push_back(Value(row));
  values[0] = OwnValue(Table()[1].bytes, 1);
  EXPECT_EQ(Write(u"92", values), S_OK);
  EXPECT_EQ(Value(1), values[0]);
  EXPECT_EQ(Value(4), odd);
}

INSTANTIATE_TEST_SUITE_P(Devices, Requests, testing::ValuesIn(FamilyDevices()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace family::test
