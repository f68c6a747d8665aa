// A byte stream (the IStream role) and the little-endian codecs of the stored data-set format.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "com/hresult.h"
#include "com/object.h"
#include "com/variant.h"

namespace com {

enum class SeekOrigin { Begin, Current, End };

class IStream : public virtual IUnknown {
 public:
  static constexpr IID kIid = MakeGuid("0000000C-0000-0000-C000-000000000046");
  // Reads up to `size` bytes; `read` receives the count (short at the end: S_FALSE).
  virtual HRESULT Read(void* buffer, std::uint32_t size, std::uint32_t* read) = 0;
  virtual HRESULT Write(const void* buffer, std::uint32_t size, std::uint32_t* written) = 0;
  virtual HRESULT Seek(std::int64_t offset, SeekOrigin origin, std::uint64_t* newPosition) = 0;
  virtual HRESULT GetSize(std::uint64_t* size) = 0;
};

// An in-memory stream. Tests can make reads or writes fail after a number of bytes.
class CMemoryStream : public Object<IStream> {
 public:
  CMemoryStream() = default;
  explicit CMemoryStream(std::vector<std::uint8_t> bytes) : data_(std::move(bytes)) {}

  HRESULT Read(void* buffer, std::uint32_t size, std::uint32_t* read) override;
  HRESULT Write(const void* buffer, std::uint32_t size, std::uint32_t* written) override;
  HRESULT Seek(std::int64_t offset, SeekOrigin origin, std::uint64_t* newPosition) override;
  HRESULT GetSize(std::uint64_t* size) override;

  const std::vector<std::uint8_t>& bytes() const { return data_; }
  std::uint64_t position() const { return pos_; }
  // After this many more bytes read (or written), the next read (write) fails with a stream error.
  void FailReadsAfter(std::optional<std::uint64_t> bytes) { readBudget_ = bytes; }
  void FailWritesAfter(std::optional<std::uint64_t> bytes) { writeBudget_ = bytes; }
  // While set, every seek fails with a stream error.
  void FailSeeks(bool fail) { failSeeks_ = fail; }

 private:
  std::vector<std::uint8_t> data_;
  std::uint64_t pos_ = 0;
  std::optional<std::uint64_t> readBudget_, writeBudget_;
  bool failSeeks_ = false;
};

// Writes the stored format's fields. Every failure throws CBaseException 522 ("Stream error").
class StreamWriter {
 public:
  explicit StreamWriter(IStream& stream) : stream_(stream) {}
  void WriteU16(std::uint16_t value);
  void WriteU32(std::uint32_t value);
  void WriteBytes(const void* data, std::uint32_t size);
  // u32 byte count (2 x code units), then UTF-16LE, no terminator.
  void WriteText(const std::u16string& text);
  // u16 vt, then the payload of the stored format (BSTR: u32 m = bytes + 2, text, 00 00; null: m = 0).
  void WriteVariant(const Variant& value);

 private:
  IStream& stream_;
};

// Reads the stored format's fields with every length checked against the bytes left and a cap.
// A short, oversized or malformed field throws CBaseException 522 and never allocates more than the
// stream holds.
class StreamReader {
 public:
  static constexpr std::uint32_t kMaxTextBytes = 0x100000;  // 1 MiB, the VARIANT payload cap too
  explicit StreamReader(IStream& stream) : stream_(stream) {}
  std::uint16_t ReadU16();
  std::uint32_t ReadU32();
  void ReadBytes(void* data, std::uint32_t size);
  std::u16string ReadText();
  // The text field only when the bytes are there; leaves the position unchanged otherwise.
  std::optional<std::u16string> TryReadText();
  Variant ReadVariant();
  std::uint64_t Position();
  void SeekTo(std::uint64_t position);
  std::uint64_t Remaining();

 private:
  IStream& stream_;
};

}  // namespace com
