// The data-set replies (9100) of every device reach the controls in the order of the data sets they
// show: offline reads (91) and offline saves (92) on threads of their own never leave a control on
// an older data set than one it was shown before.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "com/text.h"
#include "dtmbase/request_id.h"
#include "every_device/any_device.h"
#include "xml/dom.h"

namespace family::test {
namespace {

class DataSetReplies : public EveryDevice {
 protected:
  // The values of an offline save that gives every variable it takes its text, row 1 `first`.
  std::vector<std::u16string> SaveValuesWith(const std::u16string& first) {
    std::vector<std::u16string> values;
    for (std::size_t row = 1; row <= Identity().offlineSaveValues; ++row) values.push_back(Value(row));
    values[0] = first;
    return values;
  }
  // `count` texts of row 1's length, each other than the text held and than each other.
  std::vector<std::u16string> RowOneTexts(std::size_t count) {
    const std::u16string held = Value(1);
    std::vector<std::u16string> texts;
    com::Bytes bytes(held.size() / 2, 0);
    while (texts.size() < count) {
      ++bytes.back();
      const std::u16string text = com::BytesToHex(bytes);
      if (text != held) texts.push_back(text);
    }
    return texts;
  }
  // Row 1 as a data-set reply shows it.
  std::u16string RowOneOf(const std::u16string& reply) {
    xml::Document document;
    if (!document.LoadXml(reply)) return {};
    const xml::Node element =
        document.SelectSingleNode(u"//*[@tag=" + xml::XPathLiteral(Table()[1].name) + u"]");
    return element ? element.GetAttribute(u"value").value_or(u"") : u"";
  }
};

// Two threads read the data set over and over while a third saves it, each save giving row 1 a text
// of its own: the replies show the saves in the order they were made, never one older than a reply
// before it, and the last shows the data set as it stands.
TEST_P(DataSetReplies, ReachTheControlsInTheOrderOfTheDataSetsTheyShow) {
  constexpr std::size_t kSaves = 100;
  constexpr int kReaders = 2;
  const std::vector<std::u16string> texts = RowOneTexts(kSaves);
  std::atomic<bool> saving{true};
  std::vector<std::thread> readers;
  for (int reader = 0; reader < kReaders; ++reader)
    readers.emplace_back([&] {
      do EXPECT_EQ(Read(u"91"), S_OK);
      while (saving);
    });
  for (const std::u16string& text : texts) EXPECT_EQ(Write(u"92", SaveValuesWith(text)), S_OK);
  saving = false;
  for (std::thread& reader : readers) reader.join();
  ASSERT_EQ(Value(1), texts.back());

  // The position of each reply's data set among the saves: -1 before the first. Each reply is
  // numbered one after the reply before it, so that a control can tell an older one.
  std::ptrdiff_t last = -1;
  std::int64_t lastSequence = 0;
  std::u16string lastReply;
  for (const Update& reply : Replies()) {
    if (reply.first != 9100) continue;
    const std::u16string shown = RowOneOf(reply.second);
    const auto found = std::find(texts.begin(), texts.end(), shown);
    const std::ptrdiff_t position = found == texts.end() ? -1 : found - texts.begin();
    ASSERT_GE(position, last) << "a reply of save " << position << " came after one of save " << last;
    last = position;
    const auto sequence =
        com::ParseDecimalStrict(RootAttribute(reply.second, kDataSetSequenceAttribute), 1, INT64_MAX);
    ASSERT_TRUE(sequence.has_value());
    ASSERT_EQ(*sequence, lastSequence + 1);
    lastSequence = *sequence;
    lastReply = reply.second;
  }
  EXPECT_EQ(last, static_cast<std::ptrdiff_t>(kSaves) - 1);
  EXPECT_TRUE(DataSetShown(lastReply) == Core().Changes().ViewDocument())
      << "the controls were left on an older data set";
}

// The data set an offline save leaves reaches every control with the save request's own id, and a
// read of the data set with none: a control tells the reply of its own save from those before it.
TEST_P(DataSetReplies, TheReplyOfASaveCarriesTheSavesId) {
  std::u16string reply;
  const std::u16string save = WithRequestId(
      krn::test::RequestDocument(SaveValuesWith(RowOneTexts(1)[0]), Identity().writeRequestValues), u"77");
  ASSERT_EQ(dtm_.ui->RequestWrite(u"92", save, &reply), S_OK);
  ASSERT_EQ(Read(u"91"), S_OK);
  std::vector<std::u16string> ids;
  for (const Update& update : Replies())
    if (update.first == 9100) ids.push_back(RootAttribute(update.second, u"requestId"));
  EXPECT_EQ(ids, (std::vector<std::u16string>{u"77", u""}));
}

INSTANTIATE_TEST_SUITE_P(Devices, DataSetReplies, testing::ValuesIn(FamilyDevices()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace family::test
