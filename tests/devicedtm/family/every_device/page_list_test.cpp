// The page list a device DTM writes of itself names exactly the codes it answers: every listed read
// is answered with its code times 100 and the listed values in order, every listed write is served by
// a page, and no code left out is answered.
#include <algorithm>
#include <set>

#include "com/text.h"
#include "dtmbase/logger.h"
#include "every_device/any_device.h"
#include "support/device_dtm_helpers.h"
#include "xml/dom.h"

namespace family::test {
namespace {

using PageList = EveryDevice;
using krn::test::ReplyElements;
using krn::test::WaitUntil;

struct ListedCodes {
  std::set<std::int32_t> reads, writes, answeredAtOnce;
  std::map<std::int32_t, std::vector<std::u16string>> replyTags;  // of each read, in order
};

ListedCodes CodesOf(const std::u16string& list) {
  xml::Document document;
  EXPECT_TRUE(document.LoadXml(list));
  ListedCodes codes;
  for (const xml::Node& node : document.DocumentElement().ChildElements()) {
    const auto code =
        static_cast<std::int32_t>(com::ParseDecimalLenient(node.GetAttribute(u"code").value_or(u"0")));
    if (node.Name() == u"Read") {
      EXPECT_TRUE(codes.reads.insert(code).second) << code;
      for (const xml::Node& value : node.ChildElements())
        if (value.Name() == u"Value")
          codes.replyTags[code].push_back(value.GetAttribute(u"tag").value_or(u""));
    } else if (node.Name() == u"Write") {
      EXPECT_TRUE(codes.writes.insert(code).second) << code;
    } else if (node.GetAttribute(u"code")) {
      codes.answeredAtOnce.insert(code);
    }
  }
  return codes;
}

bool NoPageServed(std::int32_t code) {
  const std::u16string text = u"No page serves write code " + com::FormatDecimal(code);
  const auto entries = CLogger::Instance().Entries();
  return std::any_of(entries.begin(), entries.end(),
                     [&](const LogEntry& entry) { return entry.text == text; });
}

TEST_P(PageList, ListsExactlyTheCodesTheDeviceAnswers) {
  const ListedCodes listed = CodesOf(Core().PageList());
  EXPECT_EQ(listed.answeredAtOnce, (std::set<std::int32_t>{90, 91, 92}));
  ASSERT_FALSE(listed.reads.empty());
  ASSERT_FALSE(listed.writes.empty());
  Connect();
  // Every code up to beyond the highest listed, but those the core answers itself.
  const std::int32_t last = std::max(*listed.reads.rbegin(), *listed.writes.rbegin()) + 5;
  for (std::int32_t code = 0; code <= last; ++code) {
    if (listed.answeredAtOnce.contains(code)) continue;
    const std::size_t before = Replies().size();
    const HRESULT read = Read(com::FormatDecimal(code));
    if (read == E_INVALIDARG) {
      // A read by names is refused without the names: listed, and answered with them.
      EXPECT_TRUE(listed.reads.contains(code) && Core().Pages().requestReads.contains(code))
          << "read " << code;
      continue;
    }
    ASSERT_EQ(read, S_OK) << code;
    ASSERT_TRUE(WaitUntil([&] { return Replies().size() > before; })) << "read " << code;
    const Update reply = Replies().back();
    if (!listed.reads.contains(code)) {
      EXPECT_EQ(reply, (Update{0, u""})) << "read " << code << " answered but not listed";
      continue;
    }
    EXPECT_EQ(reply.first, code * 100) << "read " << code << " listed but not answered";
    std::vector<std::u16string> tags;
    for (const krn::test::TagValue& element : ReplyElements(reply.second)) tags.push_back(element.tag);
    EXPECT_EQ(tags, listed.replyTags.at(code)) << "read " << code;
  }
  for (std::int32_t code = 0; code <= last; ++code) {
    if (listed.answeredAtOnce.contains(code)) continue;
    CLogger::Instance().ClearEntries();
    const std::size_t before = Replies().size();
    ASSERT_EQ(Write(com::FormatDecimal(code)), S_OK) << code;
    ASSERT_TRUE(WaitUntil([&] { return Replies().size() > before; })) << "write " << code;
    EXPECT_EQ(NoPageServed(code), !listed.writes.contains(code)) << "write " << code;
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, PageList, testing::ValuesIn(FamilyDevices()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace family::test
