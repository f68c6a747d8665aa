// The stored stream of a data set, byte for byte, and its size.
#include <gtest/gtest.h>

#include "test_instance.h"

namespace {

using namespace persist_test;

TEST(StreamLayout, AFreshDataSetIsStoredExactlyAsLaidOut) {
  // The saved bytes are compared with an expectation put together by Encoder, which shares no code
  // with the manager, so a layout mistake in the manager cannot hide in both.
  Instance instance;
  instance.InitNew();
  const Bytes stream = instance.Save(false);

  const std::u16string deviceType = instance.manager.GetDeviceType().WriteToXML();
  Encoder expected;
  expected.Text(kIdentifier).U32(4).U32(kObjectCount).Text(deviceType).U32(0).U32(0).U32(3);
  // Repository in key order: "PVTypeTRD" (U+0050) before the "m_..." keys (U+006D).
  expected.Text(u"PVTypeTRD").Bstr(u"0000");
  expected.Text(u"m_dtmVariables.m_oAlpha").Bstr(u"08");
  expected.Text(u"m_dtmVariables.m_oBeta").Bstr(u"0080");
  // Registered objects follow in registration order (tag, bus, then the three variables) as
  // length-prefixed text, without the key and variant type that repository entries carry.
  expected.Text(u"TST1").Text(instance.bus.SaveToString()).Text(u"0000").Text(u"08").Text(u"0080");
  EXPECT_EQ(stream, expected.bytes);

  // The same facts as literal bytes: the header's start, version and count, and the first entry.
  const Bytes start{0x48, 0, 0, 0, 0x37, 0, 0x38, 0, 0x36, 0, 0x37, 0};
  EXPECT_TRUE(std::equal(start.begin(), start.end(), stream.begin()));
  const Bytes versionAndCount{4, 0, 0, 0, 5, 0, 0, 0};
  EXPECT_TRUE(std::equal(versionAndCount.begin(), versionAndCount.end(), stream.begin() + 76));
  // Offsets add up from the front: identifier 4 + 2 * 36 = 76, version and count bring it to 84,
  // then the device type's length prefix, its text at two bytes a character, and three 32-bit
  // fields.
  const std::size_t entries = 84 + 4 + 2 * deviceType.size() + 12;
  // 0x12 = 18 bytes for nine key characters, 8 for the BSTR type, 0x0A = 10 bytes for four
  // characters plus the terminator, which the length includes.
  const Bytes firstEntry{0x12, 0, 0,    0, 'P',  0, 'V', 0, 'T', 0, 'y', 0, 'p', 0, 'e', 0, 'T', 0, 'R', 0,
                         'D',  0, 0x08, 0, 0x0A, 0, 0,   0, '0', 0, '0', 0, '0', 0, '0', 0, 0,   0};
  EXPECT_TRUE(std::equal(firstEntry.begin(), firstEntry.end(), stream.begin() + entries));

  std::uint64_t size = 0;
  EXPECT_EQ(instance.manager.CalculatePersistSize(&size), S_OK);
  EXPECT_EQ(size, stream.size());
}

TEST(StreamLayout, EveryVariantFormHasItsPayload) {
  Instance instance;
  instance.InitNew();
  auto& repository = instance.manager.Repository();
  // The keys start with 'a' to 'l' in order, so in key order they fall between "PVTypeTRD" and the
  // "m_..." keys and are stored as one unbroken run, which the search below relies on. A null BSTR
  // has length 0 and no terminator, an empty one length 2, so the two stay distinct.
  const struct {
    const char16_t* key;
    com::Variant value;
    Bytes payload;  // vt and payload
  } cases[] = {
      {u"a_null", com::Variant::Bstr(std::nullopt), {8, 0, 0, 0, 0, 0}},
      {u"b_empty", com::Variant::Bstr(u""), {8, 0, 2, 0, 0, 0, 0, 0}},
      {u"c_i1", com::Variant::Integer(com::VT_I1, -2), {16, 0, 0xFE}},
      {u"d_ui1", com::Variant::Integer(com::VT_UI1, 7), {17, 0, 7}},
      {u"e_i2", com::Variant::Integer(com::VT_I2, -2), {2, 0, 0xFE, 0xFF}},
      {u"f_bool", com::Variant::Bool(true), {11, 0, 0xFF, 0xFF}},
      {u"g_i4", com::Variant::Integer(com::VT_I4, 42), {3, 0, 42, 0, 0, 0}},
      {u"h_r4", com::Variant::R4(1.5f), {4, 0, 0, 0, 0xC0, 0x3F}},
      {u"i_ui4", com::Variant::Integer(com::VT_UI4, 0x01020304), {19, 0, 4, 3, 2, 1}},
      {u"j_r8", com::Variant::R8(1.5), {5, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}},
      {u"k_i8",
       com::Variant::Integer(com::VT_I8, -1),
       {20, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {u"l_empty", com::Variant(), {0, 0, 2, 0, 0, 0, 0, 0}},  // another type: its text, here ""
  };
  Encoder entries;
  for (const auto& c : cases) {
    repository.SetValue(c.key, c.value);
    entries.Text(c.key).Raw(c.payload);
  }
  const Bytes stream = instance.Save();
  const auto found = std::search(stream.begin(), stream.end(), entries.bytes.begin(), entries.bytes.end());
  EXPECT_NE(found, stream.end());

  // Read back, every form gives the value it was stored from.
  Instance loaded;
  // This instance's defaults hold none of the test keys, so the values compared below can come
  // only from the stream.
  ASSERT_EQ(loaded.Load(stream), S_OK);
  for (const auto& c : cases)
    EXPECT_EQ(loaded.manager.Repository().GetValue(c.key), c.value) << Narrow(c.key);
}

TEST(StreamLayout, TwoSavesWithoutAChangeWriteTheSameBytes) {
  Instance instance;
  instance.InitNew();
  EXPECT_EQ(instance.Save(true), instance.Save(true));
}

TEST(StreamLayout, SizeCountsCurrentValuesWithoutHooksOrFlagChanges) {
  Instance instance;
  instance.InitNew();
  // Ten characters replace Alpha's default of two, so the object's text grows by 16 bytes; a size
  // computed from the defaults would be too small.
  instance.variables[1]->SetValue(u"0102030405");
  std::uint64_t size = 0;
  ASSERT_EQ(instance.manager.CalculatePersistSize(&size), S_OK);
  EXPECT_TRUE(instance.host.notifications.empty());
  EXPECT_TRUE(instance.manager.IsDirty());
  // Saving comes last because it clears the dirty flag that the check above needs.
  EXPECT_EQ(size, instance.Save().size());
}

}  // namespace
