// The memory stream and the codecs of the stored data-set format.
#include "com/stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "com/errors.h"
#include "com/text.h"

namespace com {
namespace {

using ByteList = std::vector<std::uint8_t>;

ComPtr<CMemoryStream> MakeStream(ByteList bytes = {}) {
  return ComPtr<CMemoryStream>(new CMemoryStream(std::move(bytes)));
}

// The u16 / u32 little-endian bytes of a value.
ByteList Le(std::uint64_t value, int size) {
  ByteList out;
  // Takes the lowest byte, then shifts it out, so Le(0x100002, 4) gives 02 00 10 00. The tests use
  // it for type codes and lengths alike.
  for (int i = 0; i < size; ++i, value >>= 8) out.push_back(static_cast<std::uint8_t>(value));
  return out;
}
ByteList Cat(std::initializer_list<ByteList> parts) {
  ByteList out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Passes only if the callable throws a CBaseException with the stream code. Another code fails the
// comparison, and another exception type leaves this function and fails the test. ADD_FAILURE does
// not end the test, so later checks still run.
template <class F>
void ExpectStreamError(F&& f) {
  try {
    f();
    ADD_FAILURE() << "no stream error";
  } catch (const CBaseException& e) {
    EXPECT_EQ(e.GetErrorCode(), ERR_STREAM);
    EXPECT_EQ(e.GetMessage(), u"Stream error");
  }
}

TEST(MemoryStream, ReadsWritesAndSeeks) {
  auto s = MakeStream();
  std::uint32_t n = 0;
  EXPECT_EQ(s->Write("abcdef", 6, &n), S_OK);
  EXPECT_EQ(n, 6u);
  std::uint64_t pos = 99;
  // Two bytes remain in front: 6 - 4 = 2. The read of 8 bytes below then gets the 4 that are left.
  EXPECT_EQ(s->Seek(-4, SeekOrigin::End, &pos), S_OK);
  EXPECT_EQ(pos, 2u);
  char buf[8] = {};
  EXPECT_EQ(s->Read(buf, 8, &n), S_FALSE);  // short at the end
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(std::string(buf, 4), "cdef");
  // From the end this would be 6 - 7 = -1, before the start of the stream.
  EXPECT_TRUE(FAILED(s->Seek(-7, SeekOrigin::End, &pos)));
  EXPECT_EQ(s->position(), 6u);  // a refused seek leaves the position
  // Seeking past the end is allowed and does not grow the stream; the write at position 8 does,
  // which makes bytes 6 and 7 zero and the size 9.
  EXPECT_EQ(s->Seek(8, SeekOrigin::Begin, nullptr), S_OK);
  EXPECT_EQ(s->Write("z", 1, nullptr), S_OK);  // the gap reads as zeros
  EXPECT_EQ(s->bytes(), (ByteList{'a', 'b', 'c', 'd', 'e', 'f', 0, 0, 'z'}));
  std::uint64_t size = 0;
  EXPECT_EQ(s->GetSize(&size), S_OK);
  EXPECT_EQ(size, 9u);
}

TEST(MemoryStream, InjectedFailures) {
  auto s = MakeStream(ByteList(16, 0x11));
  // The limit counts bytes, not calls. The first read uses 4 of the 6; the second would need 8 in
  // total, so it fails as a whole and reports 0 bytes instead of the 2 still allowed.
  s->FailReadsAfter(6);
  std::uint8_t buf[16];
  std::uint32_t n = 0;
  EXPECT_EQ(s->Read(buf, 4, &n), S_OK);
  EXPECT_EQ(s->Read(buf, 4, &n), STG_E_READFAULT);
  EXPECT_EQ(n, 0u);
  // An empty limit switches the failure off, and the same stream can be read again.
  s->FailReadsAfter(std::nullopt);
  EXPECT_EQ(s->Read(buf, 4, &n), S_OK);

  s->FailWritesAfter(0);
  EXPECT_EQ(s->Write(buf, 1, &n), STG_E_WRITEFAULT);
  s->FailSeeks(true);
  EXPECT_TRUE(FAILED(s->Seek(0, SeekOrigin::Begin, nullptr)));
}

TEST(StreamCodec, WritesTheStoredLayout) {
  auto s = MakeStream();
  StreamWriter w(*s);
  w.WriteText(u"786733B6-1A38-4008-8279-35199C31106C");
  w.WriteU32(4);
  w.WriteU32(123);
  w.WriteU16(0xBEEF);
  w.WriteText(u"");
  const ByteList& b = s->bytes();
  // The 36 characters take 72 bytes behind a 4-byte length; two u32, one u16 and the bare length
  // of the empty text bring the total to 90.
  ASSERT_EQ(b.size(), 4u + 72 + 4 + 4 + 2 + 4);
  // The length 0x48 = 72 counts bytes, not characters, and the text follows as UTF-16 with the low
  // byte first.
  EXPECT_EQ(ByteList(b.begin(), b.begin() + 12),
            (ByteList{0x48, 0, 0, 0, 0x37, 0, 0x38, 0, 0x36, 0, 0x37, 0}));
  // Offset 76 is 4 + 72. The text has no terminator, so the next number follows directly.
  EXPECT_EQ(ByteList(b.begin() + 76, b.end()), (ByteList{4, 0, 0, 0, 0x7B, 0, 0, 0, 0xEF, 0xBE, 0, 0, 0, 0}));

  s->Seek(0, SeekOrigin::Begin, nullptr);
  StreamReader r(*s);
  EXPECT_EQ(r.ReadText(), u"786733B6-1A38-4008-8279-35199C31106C");
  EXPECT_EQ(r.ReadU32(), 4u);
  EXPECT_EQ(r.ReadU32(), 123u);
  EXPECT_EQ(r.ReadU16(), 0xBEEF);
  EXPECT_EQ(r.ReadText(), u"");
  EXPECT_EQ(r.Remaining(), 0u);
}

TEST(StreamCodec, BstrPayloadBytes) {
  auto s = MakeStream();
  StreamWriter w(*s);
  w.WriteVariant(Variant::Bstr(u"AB"));
  w.WriteVariant(Variant::Bstr(u""));
  w.WriteVariant(Variant::Bstr(std::nullopt));
  // Unlike WriteText, a BSTR payload counts its terminator: "AB" takes 2 x 2 + 2 = 6 bytes. That
  // keeps an empty string (2) apart from a null one (0).
  EXPECT_EQ(s->bytes(), Cat({Le(8, 2),
                             Le(6, 4),
                             {'A', 0, 'B', 0, 0, 0},  // text + terminator
                             Le(8, 2),
                             Le(2, 4),
                             {0, 0},  // empty: terminator only
                             Le(8, 2),
                             Le(0, 4)}));  // null: m = 0
}

TEST(StreamCodec, VariantRoundTrips) {
  // Mostly limits of the types, plus a string with an embedded zero and a surrogate pair, which
  // comes back whole only if the stored length and not a terminator ends it.
  const Variant values[] = {
      Variant(),
      Variant::Bstr(u"0000"),
      Variant::Bstr(u""),
      Variant::Bstr(std::nullopt),
      Variant::Bstr(std::u16string(u"a\0b", 3) + u"\u20AC\U0001F600"),
      Variant::Integer(VT_I1, -128),
      Variant::Integer(VT_UI1, 255),
      Variant::Integer(VT_I2, -32768),
      Variant::Integer(VT_UI2, 65535),
      Variant::Integer(VT_I4, std::numeric_limits<std::int32_t>::min()),
      Variant::Integer(VT_UI4, 0xFFFFFFFF),
      Variant::Integer(VT_INT, -1),
      Variant::Integer(VT_UINT, 7),
      Variant::Integer(VT_ERROR, static_cast<std::int32_t>(0x80004005u)),
      Variant::Integer(VT_I8, std::numeric_limits<std::int64_t>::min()),
      Variant::Integer(VT_UI8, -1),
      Variant::Integer(VT_CY, 123456789),
      Variant::Integer(VT_DATE, 0x40E5000000000000),
      Variant::Bool(true),
      Variant::Bool(false),
      Variant::R4(-1.5e-7f),
      Variant::R8(3.141592653589793),
      Variant::R8(-0.0),
  };
  auto s = MakeStream();
  StreamWriter w(*s);
  for (const auto& v : values) w.WriteVariant(v);
  s->Seek(0, SeekOrigin::Begin, nullptr);
  StreamReader r(*s);
  for (const auto& v : values) {
    const Variant back = r.ReadVariant();
    EXPECT_EQ(back, v) << "vt " << v.vt() << " " << Narrow(v.ToText());
    // Checks separately that a null BSTR does not come back as an empty one, or the other way
    // round.
    EXPECT_EQ(back.bstr().has_value(), v.bstr().has_value()) << "vt " << v.vt();
  }
  // Nothing left over shows that each value was read with exactly the width it was written with.
  EXPECT_EQ(r.Remaining(), 0u);
}

TEST(StreamCodec, FixedPayloadWidths) {
  const std::pair<Variant, std::size_t> table[] = {
      {Variant::Integer(VT_I1, 1), 1},
      {Variant::Integer(VT_UI1, 1), 1},
      {Variant::Integer(VT_I2, 1), 2},
      {Variant::Bool(true), 2},
      {Variant::Integer(VT_UI2, 1), 2},
      {Variant::Integer(VT_I4, 1), 4},
      {Variant::R4(1), 4},
      {Variant::Integer(VT_ERROR, 1), 4},
      {Variant::Integer(VT_UI4, 1), 4},
      {Variant::Integer(VT_INT, 1), 4},
      {Variant::Integer(VT_UINT, 1), 4},
      {Variant::R8(1), 8},
      {Variant::Integer(VT_CY, 1), 8},
      {Variant::Integer(VT_DATE, 1), 8},
      {Variant::Integer(VT_I8, 1), 8},
      {Variant::Integer(VT_UI8, 1), 8},
  };
  for (const auto& [value, width] : table) {
    auto s = MakeStream();
    StreamWriter(*s).WriteVariant(value);
    // The 2 is the type code in front of the payload, so a one-byte VT_I1 takes 3 bytes in all.
    EXPECT_EQ(s->bytes().size(), 2 + width) << "vt " << value.vt();
  }
  auto s = MakeStream();
  StreamWriter(*s).WriteVariant(Variant::Bool(true));
  // True is stored as the 16-bit value -1, hence two 0xFF bytes and not a 1.
  EXPECT_EQ(s->bytes(), (ByteList{11, 0, 0xFF, 0xFF}));
}

TEST(StreamCodec, OtherTypesTravelAsText) {
  // VT_EMPTY and types outside the fixed table are stored as the BSTR payload of their text.
  auto s = MakeStream(Cat({Le(14, 2), Le(8, 4), {'1', 0, '.', 0, '5', 0, 0, 0}}));  // VT_DECIMAL "1.5"
  // The length 8 covers three characters and the terminator at two bytes each. The reader keeps
  // type code 14 beside the text, which lets the writer below reproduce the same bytes.
  StreamReader r(*s);
  const Variant v = r.ReadVariant();
  EXPECT_EQ(v.vt(), 14);
  EXPECT_EQ(v.ToText(), u"1.5");
  auto out = MakeStream();
  StreamWriter(*out).WriteVariant(v);
  EXPECT_EQ(out->bytes(), s->bytes());

  auto empty = MakeStream();
  StreamWriter(*empty).WriteVariant(Variant());
  EXPECT_EQ(empty->bytes(), Cat({Le(0, 2), Le(2, 4), {0, 0}}));
}

struct CorruptCase {
  const char* name;
  ByteList bytes;
};

TEST(StreamCodec, CorruptVariantFieldsAreStreamErrors) {
  // Each entry is a type code, then a length m, then data. 0x100002 is even, so its parity is not
  // what gets it refused. In the half terminator the last unit is 00 01, which is not zero
  // although one of its bytes is.
  const CorruptCase cases[] = {
      {"m = 1", Cat({Le(8, 2), Le(1, 4), {0}})},
      {"odd m", Cat({Le(8, 2), Le(5, 4), {'A', 0, 0, 0, 0}})},
      {"m above 1 MiB", Cat({Le(8, 2), Le(0x100002, 4), ByteList(16, 0)})},
      {"m = 0xFFFFFFFF", Cat({Le(8, 2), Le(0xFFFFFFFF, 4)})},
      {"fewer bytes than m", Cat({Le(8, 2), Le(8, 4), {'A', 0, 0, 0}})},
      {"missing terminator", Cat({Le(8, 2), Le(4, 4), {'A', 0, 'B', 0}})},
      {"half terminator", Cat({Le(8, 2), Le(4, 4), {'A', 0, 0, 1}})},
      {"no length", Cat({Le(8, 2), {1, 0}})},
      {"no type", {8}},
      {"short I4", Cat({Le(3, 2), {1, 2, 3}})},
      {"short R8", Cat({Le(5, 2), ByteList(7, 0)})},
      {"EMPTY with a text", Cat({Le(0, 2), Le(4, 4), {'x', 0, 0, 0}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = MakeStream(c.bytes);
    StreamReader r(*s);
    ExpectStreamError([&] { r.ReadVariant(); });
  }
}

TEST(StreamCodec, CorruptTextFields) {
  // The entry above 1 MiB supplies every byte it announces, so only the size limit can refuse it,
  // while the huge one has no data at all.
  const CorruptCase cases[] = {
      {"odd n", Cat({Le(3, 4), {'A', 0, 0}})},
      {"n beyond the end", Cat({Le(6, 4), {'A', 0}})},
      {"n huge", Le(0xFFFFFFF0, 4)},
      {"n above 1 MiB", Cat({Le(0x100002, 4), ByteList(0x100002, 0)})},
      {"short count", {4, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = MakeStream(c.bytes);
    StreamReader r(*s);
    ExpectStreamError([&] { r.ReadText(); });
    // The failed ReadText may have moved the position, so the probe gets a fresh start at 0.
    s->Seek(0, SeekOrigin::Begin, nullptr);
    EXPECT_EQ(r.TryReadText(), std::nullopt);
    EXPECT_EQ(s->position(), 0u);  // the header probe returns to where it started
  }
}

TEST(StreamCodec, TryReadTextReadsAWholeText) {
  auto s = MakeStream(Cat({Le(4, 4), {'O', 0, 'K', 0}, {9}}));
  StreamReader r(*s);
  EXPECT_EQ(r.TryReadText(), u"OK");
  // 4 length bytes and 4 text bytes; the trailing 9 stays unread for whoever reads next.
  EXPECT_EQ(r.Position(), 8u);
}

TEST(StreamCodec, StreamFailuresAreStreamErrors) {
  auto s = MakeStream();
  StreamWriter w(*s);
  // The first number uses 4 of the 5 bytes; the second would reach 8 and fails.
  s->FailWritesAfter(5);
  w.WriteU32(1);
  ExpectStreamError([&] { w.WriteU32(2); });
  ExpectStreamError([&] { w.WriteText(u"x"); });

  auto in = MakeStream(Cat({Le(4, 4), {'O', 0, 'K', 0}}));
  StreamReader r(*in);
  // Enough for the length, so the failure hits the text behind it.
  in->FailReadsAfter(4);
  ExpectStreamError([&] { r.ReadText(); });
  in->FailSeeks(true);
  ExpectStreamError([&] { r.Position(); });
  // The probe answers bad data with an empty result, but a stream that cannot seek still makes it
  // throw, since it could not return to its start.
  ExpectStreamError([&] { r.TryReadText(); });
}

TEST(StreamCodec, WriterRefusesWhatTheReaderWouldRefuse) {
  auto s = MakeStream();
  StreamWriter w(*s);
  // Two bytes per character make this text fill the limit exactly. As a BSTR the terminator adds 2
  // bytes and breaks it; as plain text one more character does.
  const std::u16string big(StreamReader::kMaxTextBytes / 2, u'x');
  ExpectStreamError([&] { w.WriteVariant(Variant::Bstr(big)); });  // m would exceed the cap
  ExpectStreamError([&] { w.WriteText(big + u"x"); });
  EXPECT_TRUE(s->bytes().empty());  // nothing half-written
  w.WriteText(big);                 // exactly at the cap
  s->Seek(0, SeekOrigin::Begin, nullptr);
  EXPECT_EQ(StreamReader(*s).ReadText().size(), big.size());
}

}  // namespace
}  // namespace com
