// How a write page of every device treats its values: each is checked before the first write, so a
// page with a value it cannot send puts nothing on the bus, and a page the bus fails after a write
// went through says which parameters it wrote.
#include <optional>

#include "com/text.h"
#include "devicedtm/family/page_set.h"
#include "dtmbase/logger.h"
#include "every_device/any_device.h"
#include "support/device_dtm_helpers.h"

namespace family::test {
namespace {

using krn::test::WaitUntil;
using pages::Address;

class WritePageChecks : public EveryDevice {
 protected:
  // A row page of the device that writes two or more parameters whatever the request holds, with a
  // request that gives each the text the device holds.
  struct Sound {
    const pages::WritePage* page = nullptr;
    std::vector<std::u16string> attributes;
    std::vector<Address> writes;  // in the page's order
  };
  std::optional<Sound> SoundPage() {
    for (const auto& [code, page] : Core().Pages().writes) {
      if (page.writes.size() < 2) continue;
      Sound sound{&page, std::vector<std::u16string>(Identity().writeRequestValues, u"None"), {}};
      if (page.selector.attribute != 0)
        sound.attributes.at(page.selector.attribute - 1) = com::FormatDecimal(page.selector.first);
      bool usable = true;
      for (const pages::WriteValue& write : page.writes) {
        const Address to = pages::Resolve(write.to, page.selector.first);
        const auto held =
            bus_.Value(kAddress, static_cast<std::uint8_t>(to.slot), static_cast<std::uint8_t>(to.index));
        usable = usable && write.when.attribute == 0 && held &&
                 static_cast<std::size_t>(write.attribute) <= sound.attributes.size();
        if (!usable) break;
        sound.attributes[write.attribute - 1] = com::BytesToHex(*held);
        sound.writes.push_back(to);
      }
      if (usable) return sound;
    }
    return std::nullopt;
  }

  // Runs write `code` and answers the errors it logged, text and detail.
  std::vector<std::pair<std::u16string, std::u16string>> RunWrite(std::int32_t code,
                                                                  const std::vector<std::u16string>& values) {
    CLogger::Instance().ClearEntries();
    const std::size_t before = Replies().size();
    std::u16string reply;
    EXPECT_EQ(
        dtm_.ui->RequestWrite(com::FormatDecimal(code),
                              krn::test::RequestDocument(values, Identity().writeRequestValues), &reply),
        S_OK);
    EXPECT_TRUE(WaitUntil([&] { return Replies().size() > before; }));
    std::vector<std::pair<std::u16string, std::u16string>> errors;
    for (const LogEntry& entry : CLogger::Instance().Entries())
      if (entry.level == LOG_LEVEL_ERROR) errors.push_back({entry.text, entry.detail});
    return errors;
  }

  std::size_t WritesSeen() {
    std::size_t writes = 0;
    for (const auto& access : bus_.AccessLog(kAddress)) writes += access.kind == sim::AccessKind::Write;
    return writes;
  }

  static std::u16string Text(const Address& address) {
    return u"(" + com::FormatDecimal(address.slot) + u", " + com::FormatDecimal(address.index) + u")";
  }
};

// The last value of the page unsound (not hex, or not given where the page writes "None" too):
// nothing of the page reaches the device, and the error names the value and why.
TEST_P(WritePageChecks, APageWithAnUnsoundValueWritesNothing) {
  Connect();
  const auto sound = SoundPage();
  ASSERT_TRUE(sound) << "no page writes two parameters";
  const pages::WriteValue& last = sound->page->writes.back();
  const bool skipsNone = sound->page->skipNone || last.skipNone;
  const std::u16string held = sound->attributes[last.attribute - 1];
  const std::u16string longer = held + u"00";
  const auto decimal = [](std::size_t n) { return com::FormatDecimal(static_cast<std::int64_t>(n)); };
  const bool knowsLengths = Core().Pages().parameterBytes != nullptr;
  for (const std::u16string& unsound : {std::u16string(u"XYZ"), std::u16string(u"None"), longer}) {
    if (unsound == u"None" && skipsNone) continue;
    if (unsound == longer && !knowsLengths) continue;
    auto values = sound->attributes;
    values[last.attribute - 1] = unsound;
    const std::u16string handler = com::FromUtf8(sound->page->handler);
    const std::u16string reason = unsound == u"None" ? u"no value is given"
                                  : unsound == longer
                                      ? u"the value '" + longer + u"' has " + decimal(longer.size() / 2) +
                                            u" bytes where the parameter has " + decimal(held.size() / 2)
                                      : u"the value 'XYZ' is not hexadecimal text of whole bytes";
    EXPECT_EQ(
        RunWrite(sound->page->code, values),
        (std::vector<std::pair<std::u16string, std::u16string>>{
            {handler + u": nothing written", u"Attribute" + com::FormatDecimal(last.attribute) + u" for " +
                                                 Text(sound->writes.back()) + u": " + reason}}))
        << Narrow(unsound);
    EXPECT_EQ(WritesSeen(), 0u) << Narrow(unsound);
  }
  // The same page with every value sound writes them all.
  EXPECT_TRUE(RunWrite(sound->page->code, sound->attributes).empty());
  EXPECT_EQ(WritesSeen(), sound->writes.size());
}

// The bus fails the last write after the others went through: the page says which it wrote.
TEST_P(WritePageChecks, APageTheBusFailsAfterAWriteSaysWhichParametersItWrote) {
  Connect();
  const auto sound = SoundPage();
  ASSERT_TRUE(sound) << "no page writes two parameters";
  const Address failing = sound->writes.back();
  bus_.FailParameter(kAddress, static_cast<std::uint8_t>(failing.slot),
                     static_cast<std::uint8_t>(failing.index));
  const auto errors = RunWrite(sound->page->code, sound->attributes);
  std::u16string written;
  for (std::size_t n = 0; n + 1 < sound->writes.size(); ++n)
    written += (written.empty() ? u"" : u", ") + Text(sound->writes[n]);
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.back(), (std::pair<std::u16string, std::u16string>{
                               com::FromUtf8(sound->page->handler) + u": written in part",
                               u"written " + written + u"; not written " + Text(failing)}));
  EXPECT_EQ(WritesSeen(), sound->writes.size());
}

// The lengths the DTM checks values against are those of its device: every parameter a write page
// writes, in every block its selector reaches, that the device holds.
TEST_P(WritePageChecks, TheLengthsValuesAreCheckedAgainstAreTheDevicesOwn) {
  const pages::ParameterBytes& bytes = Core().Pages().parameterBytes;
  if (bytes == nullptr) GTEST_SKIP() << "the DTM checks no lengths";
  for (const auto& [code, page] : Core().Pages().writes) {
    const std::int32_t last = page.selector.attribute == 0 ? page.selector.first : page.selector.last;
    for (std::int32_t slot = page.selector.first; slot <= last; ++slot)
      for (const pages::WriteValue& write : page.writes) {
        const Address to = pages::Resolve(write.to, slot);
        const auto held =
            bus_.Value(kAddress, static_cast<std::uint8_t>(to.slot), static_cast<std::uint8_t>(to.index));
        if (!held) continue;  // the device refuses the write whatever its length
        EXPECT_EQ(bytes(to), held->size()) << "write " << code << " " << Narrow(Text(to));
      }
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, WritePageChecks, testing::ValuesIn(FamilyDevices()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace family::test
