// Corrupt and truncated stored streams: each fails Load with an error and changes nothing.
#include <gtest/gtest.h>

#include "test_instance.h"

namespace {

using namespace persist_test;

// A valid stored stream as named parts, so that a case can replace one part.
struct Part {
  // Used for lookup and for trace output; it is not written to the stream.
  std::string name;
  Bytes bytes;
};

// The order of the list is the order in the stream. The counts have to agree with what follows:
// objectCount 5 with object1 to object5, entryCount 2 with entry1 and entry2. A part added here
// needs its count raised as well.
std::vector<Part> ValidParts() {
  auto encode = [](auto&& write) {
    Encoder e;
    write(e);
    return e.bytes;
  };
  return {
      {"header", encode([](Encoder& e) { e.Text(kIdentifier); })},
      {"version", encode([](Encoder& e) { e.U32(4); })},
      {"objectCount", encode([](Encoder& e) { e.U32(5); })},
      {"deviceType", encode([](Encoder& e) { e.Text(kDeviceTypeXml); })},
      {"state", encode([](Encoder& e) { e.U32(1); })},
      {"modified", encode([](Encoder& e) { e.U32(1); })},
      {"entryCount", encode([](Encoder& e) { e.U32(2); })},
      {"entry1", encode([](Encoder& e) { e.Text(u"PVTypeTRD").Bstr(u"1111"); })},
      {"entry2", encode([](Encoder& e) { e.Text(u"m_dtmVariables.m_oAlpha").Bstr(u"AA"); })},
      {"object1", encode([](Encoder& e) { e.Text(u"T9"); })},
      {"object2", encode([](Encoder& e) {
         e.Text(
             u"<BusInformation><MasterSlaveBus busAddress='3' "
             u"busMasterConfigurationPart=''/></BusInformation>");
       })},
      {"object3", encode([](Encoder& e) { e.Text(u"2222"); })},
      {"object4", encode([](Encoder& e) { e.Text(u"AA"); })},
      {"object5", encode([](Encoder& e) { e.Text(u"BBBB"); })},
  };
}

Bytes Join(const std::vector<Part>& parts) {
  Bytes bytes;
  for (const auto& part : parts) bytes.insert(bytes.end(), part.bytes.begin(), part.bytes.end());
  return bytes;
}

// Replaces the named part and leaves the others as they are, so the counts can be made to
// contradict the content. A misspelt name would give the valid stream, and the expected failure
// would not come.
Bytes WithPart(const std::string& name, const Bytes& replacement) {
  std::vector<Part> parts = ValidParts();
  for (auto& part : parts) {
    if (part.name == name) part.bytes = replacement;
  }
  return Join(parts);
}

Bytes Le32(std::uint32_t v) {
  return Encoder().U32(v).bytes;
}

// An instance that already holds a changed data set: a refused reload must leave all of it.
struct Existing {
  // The constructor gives the instance a state of its own, 3 where the valid stream has 1, and
  // saves it so that it is clean. The snapshots are taken after the save, so later differences can
  // only come from the load.
  Instance instance;
  std::vector<std::u16string> values;
  std::vector<std::pair<std::u16string, com::Variant>> entries;
  Existing() {
    instance.InitNew();
    instance.tag.SetValue(u"Kept");
    instance.manager.SetDataSetState(3);
    instance.Save(true);
    instance.host.state = DtmState::Up;
    values = instance.Values();
    entries = instance.manager.Repository().Entries();
  }
  void ExpectUnchanged() const {
    EXPECT_EQ(instance.Values(), values);
    EXPECT_EQ(instance.manager.Repository().Entries(), entries);
    EXPECT_EQ(instance.manager.GetDataSetState(), 3u);
    EXPECT_FALSE(instance.manager.IsModifiedInDevice());
    EXPECT_FALSE(instance.manager.IsDirty());
  }
};

void ExpectFreshInstanceUntouched(const Instance& instance) {
  // A successful load sets defaults before it applies the stored objects. Zero calls, no device
  // type and an empty repository mean that the stream was refused before that point.
  EXPECT_EQ(instance.host.initNewCalls, 0);
  EXPECT_FALSE(instance.manager.HasDeviceType());
  EXPECT_EQ(instance.manager.RegisteredCount(), 0u);
  EXPECT_EQ(instance.manager.Repository().Count(), 0u);
}

// The baseline for the other tests: were the unmodified parts refused, every expected failure
// below would pass for the wrong reason. The value checked comes from object5, the end of the
// stream.
TEST(CorruptStream, TheValidStreamLoads) {
  Instance instance;
  ASSERT_EQ(instance.Load(Join(ValidParts())), S_OK);
  EXPECT_EQ(instance.variables[2]->GetValue(), u"BBBB");
}

TEST(CorruptStream, EveryTruncationFailsAndChangesNothing) {
  const Bytes valid = Join(ValidParts());
  // Covers each proper prefix from the empty stream to one byte short of complete, so a cut falls
  // inside every count, length and text as well as between them.
  for (std::size_t length = 0; length < valid.size(); ++length) {
    SCOPED_TRACE(length);
    const Bytes cut(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(length));
    Instance fresh;
    ASSERT_EQ(fresh.Load(cut), E_FAIL);
    ExpectFreshInstanceUntouched(fresh);
    // The same cut against an instance with data: here the failed load must leave the old values,
    // not an empty instance.
    Existing existing;
    ASSERT_EQ(existing.instance.Load(cut), E_FAIL);
    existing.ExpectUnchanged();
  }
}

TEST(CorruptStream, MalformedFieldsFailWithTheirCode) {
  // A text that claims more bytes than a stream can hold, in UTF-16 units of 'A'.
  const Bytes hugeText = Encoder().U32(0xFFFFFFF0u).Utf16(u"AAAA").bytes;
  // Three bytes cannot be whole UTF-16 units.
  const Bytes oddText = Encoder().U32(3).Raw({'A', 0, 'B'}).bytes;
  // 0x100002 is 1 MiB plus 2: even, so the text is not refused for an odd length.
  const Bytes overCap = Encoder().U32(0x100002).bytes;  // above the 1 MiB cap
  std::u16string badHeader = kIdentifier;
  badHeader.back() = u'D';
  // In this table 522 goes with lengths, counts and types that do not fit the bytes, 526 with
  // texts that decode but are refused as content, and 558 with a bus text lacking
  // busMasterConfigurationPart. In the entry1 cases m is a byte length that includes the
  // terminator: "x" and its zero make 4 bytes. The case without a terminator also claims 4 bytes,
  // but "11" fills them and the last unit is not zero.
  const struct {
    const char* part;
    Bytes replacement;
    int code;
  } cases[] = {
      {"header", Encoder().Text(badHeader).bytes, 526},  // read as version 0: the header is no device type
      {"version", Le32(0), 522},                         // version 0 cannot follow a header
      {"objectCount", Le32(0xFFFFFFFFu), 522},
      {"objectCount", Le32(6), 522},  // claims a text more than the stream holds
      {"deviceType", hugeText, 522},
      {"deviceType", oddText, 522},
      {"deviceType", overCap, 522},
      {"deviceType", Encoder().Text(u"<fdt:DtmDeviceType").bytes, 526},
      {"deviceType", Encoder().Text(u"<DtmDeviceType/>").bytes, 526},
      {"deviceType", Encoder().Text(u"").bytes, 526},
      {"entryCount", Le32(0x7FFFFFFFu), 522},
      {"entryCount", Le32(3), 522},
      {"entry1", Encoder().Text(u"PVTypeTRD").U16(8).U32(1).U16(0).bytes, 522},                  // m = 1
      {"entry1", Encoder().Text(u"PVTypeTRD").U16(8).U32(5).Raw({'1', 0, 0, 0, 0}).bytes, 522},  // odd m
      {"entry1", Encoder().Text(u"PVTypeTRD").U16(8).U32(0x100002).bytes, 522},        // m above the cap
      {"entry1", Encoder().Text(u"PVTypeTRD").U16(8).U32(4).Utf16(u"11").bytes, 522},  // no terminator
      {"entry1", Encoder().Text(u"PVTypeTRD").U16(8).U32(0xFFFFFFF0u).bytes, 522},
      {"entry1", Encoder().Text(u"PVTypeTRD").U16(3).Raw({1, 2}).bytes, 522},  // I4 cut short
      {"entry1", Encoder().Text(u"PVTypeTRD").U16(0).U32(4).Utf16(u"x").U16(0).bytes,
       522},  // text for no type
      {"entry1", hugeText, 522},
      {"object1", hugeText, 522},
      {"object1", oddText, 522},
      {"object2", Encoder().Text(u"not xml").bytes, 526},
      {"object2", Encoder().Text(u"<BusInformation><MasterSlaveBus busAddress='1'/></BusInformation>").bytes,
       558},
      {"object5", Encoder().U32(8).Utf16(u"BB").bytes, 522},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.part) + " -> " + std::to_string(c.code));
    const Bytes stream = WithPart(c.part, c.replacement);
    // Also run for the object2 cases, where defaults have already been set when the text is
    // refused; the load must then put the old data set back.
    Existing existing;
    ASSERT_EQ(existing.instance.Load(stream), E_FAIL);
    EXPECT_TRUE(existing.instance.host.LastErrorHasCode(c.code))
        << Narrow(existing.instance.host.errors.back());
    existing.ExpectUnchanged();

    // A fresh instance must report the same code, so the outcome does not depend on what was
    // loaded before.
    Instance fresh;
    ASSERT_EQ(fresh.Load(stream), E_FAIL);
    EXPECT_TRUE(fresh.host.LastErrorHasCode(c.code));
    // Only an object text that its object refuses is found after the defaults were set.
    if (std::string(c.part) != "object2") ExpectFreshInstanceUntouched(fresh);
  }
}

TEST(CorruptStream, AReadErrorOfTheStreamFailsTheLoad) {
  const Bytes valid = Join(ValidParts());
  Existing existing;
  com::ComPtr<com::CMemoryStream> stream(new com::CMemoryStream(valid));
  // The bytes are valid and only reading stops halfway, so the failure can come from nothing but
  // the stream's own error. It must be reported with the same code as a truncated stream.
  stream->FailReadsAfter(valid.size() / 2);
  EXPECT_EQ(existing.instance.manager.ReadFromStream(*stream), E_FAIL);
  EXPECT_TRUE(existing.instance.host.LastErrorHasCode(522));
  existing.ExpectUnchanged();
}

}  // namespace
