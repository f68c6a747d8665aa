// Little-endian fields of the stored data-set format: numbers, texts and VARIANTs.
#include <bit>
#include <cstring>

#include "com/errors.h"
#include "com/stream.h"
#include "com/variant_layout.h"

namespace com {

namespace {

[[noreturn]] void Fail(const char16_t* what, SourceLocation where) {
  throw CBaseException(ERR_STREAM, what, std::move(where));
}

#define STREAM_FAIL(what) Fail(what, KRN_HERE)

std::uint64_t LoadLittleEndian(const std::uint8_t* bytes, std::size_t size) {
  std::uint64_t v = 0;
  for (std::size_t i = size; i-- > 0;) v = (v << 8) | bytes[i];
  return v;
}

void StoreLittleEndian(std::uint64_t v, std::uint8_t* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i, v >>= 8) bytes[i] = static_cast<std::uint8_t>(v);
}

// The fixed-size payload of a value as its raw bits.
std::uint64_t PayloadBits(const Variant& value, PayloadKind kind) {
  switch (kind) {
    case PayloadKind::Float:
      return std::bit_cast<std::uint32_t>(value.r4());
    case PayloadKind::Double:
      return std::bit_cast<std::uint64_t>(value.r8());
    default:
      return static_cast<std::uint64_t>(value.integer());
  }
}

Variant FromPayloadBits(VARTYPE vt, std::uint64_t bits, PayloadKind kind) {
  switch (kind) {
    case PayloadKind::Float:
      return Variant::R4(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
    case PayloadKind::Double:
      return Variant::R8(std::bit_cast<double>(bits));
    default:
      return Variant::Integer(vt, static_cast<std::int64_t>(bits));  // narrowed to the type's width there
  }
}

// Texts are stored as UTF-16LE. A text's memory holds its units in the host's byte order, which is
// that order on a little-endian host: there a text is copied as it is, and only a big-endian host
// swaps the two bytes of each unit. (Projects store hundreds of thousands of texts.)
constexpr bool kHostIsLittleEndian = std::endian::native == std::endian::little;

// The text as UTF-16LE into `out`, which has room for it (none for an empty text: `out` may be null).
void StoreUtf16Le(const std::u16string& text, std::uint8_t* out) {
  if (text.empty()) return;
  if constexpr (kHostIsLittleEndian) {
    std::memcpy(out, text.data(), text.size() * 2);
  } else {
    for (std::size_t i = 0; i < text.size(); ++i) StoreLittleEndian(text[i], out + 2 * i, 2);
  }
}

// `bytes` of UTF-16LE from the reader, read into the text's own memory.
std::u16string ReadUtf16Le(StreamReader& reader, std::uint32_t bytes) {
  std::u16string text(bytes / 2, u'\0');
  reader.ReadBytes(text.data(), bytes);
  if constexpr (!kHostIsLittleEndian) {
    for (char16_t& unit : text) unit = static_cast<char16_t>(unit << 8 | unit >> 8);
  }
  return text;
}

}  // namespace

// --- writing ---

void StreamWriter::WriteBytes(const void* data, std::uint32_t size) {
  std::uint32_t written = 0;
  const HRESULT hr = stream_.Write(data, size, &written);
  if (FAILED(hr) || written != size) STREAM_FAIL(u"Writing to the stream failed");
}

void StreamWriter::WriteU16(std::uint16_t value) {
  std::uint8_t bytes[2];
  StoreLittleEndian(value, bytes, 2);
  WriteBytes(bytes, 2);
}

void StreamWriter::WriteU32(std::uint32_t value) {
  std::uint8_t bytes[4];
  StoreLittleEndian(value, bytes, 4);
  WriteBytes(bytes, 4);
}

void StreamWriter::WriteText(const std::u16string& text) {
  // A text the reader would refuse is not written: the save fails instead of leaving a stream that
  // cannot be loaded again.
  if (text.size() > StreamReader::kMaxTextBytes / 2) STREAM_FAIL(u"Text too long for the stream");
  std::vector<std::uint8_t> bytes(text.size() * 2);
  StoreUtf16Le(text, bytes.data());
  WriteU32(static_cast<std::uint32_t>(bytes.size()));
  WriteBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

void StreamWriter::WriteVariant(const Variant& value) {
  // The payload is built first so that a refused value leaves nothing half-written.
  std::vector<std::uint8_t> payload;
  if (const auto layout = FixedLayoutOf(value.vt())) {
    payload.resize(layout->size);
    StoreLittleEndian(PayloadBits(value, layout->kind), payload.data(), layout->size);
  } else {
    // VT_BSTR, and every other type as its text: u32 m = bytes + terminator, or m = 0 for a null text.
    std::optional<std::u16string> converted;  // the text of a value of another type
    if (!value.IsBstr()) converted = value.ToText();
    const std::optional<std::u16string>& text = value.IsBstr() ? value.bstr() : converted;
    payload.resize(4);
    if (text) {
      const std::size_t m = text->size() * 2 + 2;
      if (m > StreamReader::kMaxTextBytes) STREAM_FAIL(u"VARIANT text too long for the stream");
      payload.resize(4 + m);  // the terminator's two zero bytes included
      StoreLittleEndian(m, payload.data(), 4);
      StoreUtf16Le(*text, payload.data() + 4);
    }
  }
  WriteU16(value.vt());
  WriteBytes(payload.data(), static_cast<std::uint32_t>(payload.size()));
}

// --- reading ---

void StreamReader::ReadBytes(void* data, std::uint32_t size) {
  std::uint32_t read = 0;
  const HRESULT hr = stream_.Read(data, size, &read);
  if (FAILED(hr)) STREAM_FAIL(u"Reading from the stream failed");
  if (read != size) STREAM_FAIL(u"The stream ends inside a field");
}

std::uint16_t StreamReader::ReadU16() {
  std::uint8_t bytes[2];
  ReadBytes(bytes, 2);
  return static_cast<std::uint16_t>(LoadLittleEndian(bytes, 2));
}

std::uint32_t StreamReader::ReadU32() {
  std::uint8_t bytes[4];
  ReadBytes(bytes, 4);
  return static_cast<std::uint32_t>(LoadLittleEndian(bytes, 4));
}

std::uint64_t StreamReader::Position() {
  std::uint64_t position = 0;
  if (FAILED(stream_.Seek(0, SeekOrigin::Current, &position))) STREAM_FAIL(u"Seeking in the stream failed");
  return position;
}

void StreamReader::SeekTo(std::uint64_t position) {
  if (position > static_cast<std::uint64_t>(INT64_MAX) ||
      FAILED(stream_.Seek(static_cast<std::int64_t>(position), SeekOrigin::Begin, nullptr)))
    STREAM_FAIL(u"Seeking in the stream failed");
}

std::uint64_t StreamReader::Remaining() {
  std::uint64_t size = 0;
  if (FAILED(stream_.GetSize(&size))) STREAM_FAIL(u"The stream size is not available");
  const std::uint64_t position = Position();
  return position < size ? size - position : 0;
}

namespace {

// Checks a length field before anything is allocated for it.
bool PlausibleLength(std::uint32_t bytes, std::uint64_t remaining) {
  return bytes <= StreamReader::kMaxTextBytes && bytes % 2 == 0 && bytes <= remaining;
}

}  // namespace

std::u16string StreamReader::ReadText() {
  const std::uint32_t n = ReadU32();
  if (!PlausibleLength(n, Remaining())) STREAM_FAIL(u"Text field with an impossible length");
  return ReadUtf16Le(*this, n);
}

std::optional<std::u16string> StreamReader::TryReadText() {
  const std::uint64_t start = Position();
  const std::uint64_t remaining = Remaining();
  if (remaining < 4) return std::nullopt;
  const std::uint32_t n = ReadU32();
  if (!PlausibleLength(n, remaining - 4)) {
    SeekTo(start);
    return std::nullopt;
  }
  return ReadUtf16Le(*this, n);
}

Variant StreamReader::ReadVariant() {
  const auto vt = static_cast<VARTYPE>(ReadU16());
  if (const auto layout = FixedLayoutOf(vt)) {
    std::uint8_t bytes[8];
    ReadBytes(bytes, layout->size);
    return FromPayloadBits(vt, LoadLittleEndian(bytes, layout->size), layout->kind);
  }
  const std::uint32_t m = ReadU32();
  std::optional<std::u16string> text;
  if (m != 0) {
    // m counts the terminator too: 1 and odd counts cannot be a UTF-16 text with its terminator.
    if (m < 2 || !PlausibleLength(m, Remaining())) STREAM_FAIL(u"VARIANT text with an impossible length");
    text = ReadUtf16Le(*this, m);
    if (text->back() != u'\0') STREAM_FAIL(u"VARIANT text without its terminator");
    text->pop_back();
  }
  if (vt == VT_BSTR) return Variant::Bstr(std::move(text));
  auto converted = Variant::FromText(vt, text.value_or(std::u16string()));
  if (!converted) STREAM_FAIL(u"VARIANT text does not fit its type");
  return *std::move(converted);
}

}  // namespace com
