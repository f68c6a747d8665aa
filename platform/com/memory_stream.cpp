// The in-memory stream with its failure switches.
#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "com/stream.h"

namespace com {

namespace {

// Takes `size` bytes from a failure budget; false when the budget is exhausted.
bool Spend(std::optional<std::uint64_t>& budget, std::uint32_t size) {
  // No budget set means no limit.
  if (!budget) return true;
  // A request is refused whole and costs nothing: with 10 left, 8 bytes pass, the next 4 fail, and
  // 2 bytes would still pass.
  if (*budget < size) return false;
  *budget -= size;
  return true;
}

}  // namespace

HRESULT CMemoryStream::Read(void* buffer, std::uint32_t size, std::uint32_t* read) {
  if (read) *read = 0;
  if (!buffer && size) return E_POINTER;
  // Charges the size asked for, even if fewer bytes are left in the stream.
  if (!Spend(readBudget_, size)) return STG_E_READFAULT;
  // A seek may have put the position past the end, where the plain subtraction would wrap to a
  // huge count.
  const std::uint64_t available = pos_ < data_.size() ? data_.size() - pos_ : 0;
  const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(size, available));
  if (count) std::memcpy(buffer, data_.data() + pos_, count);
  pos_ += count;
  if (read) *read = count;
  return count == size ? S_OK : S_FALSE;
}

HRESULT CMemoryStream::Write(const void* buffer, std::uint32_t size, std::uint32_t* written) {
  if (written) *written = 0;
  if (!buffer && size) return E_POINTER;
  if (!Spend(writeBudget_, size)) return STG_E_WRITEFAULT;
  // Returns before the resize, so an empty write past the end does not grow the stream.
  if (size == 0) return S_OK;
  const std::uint64_t end = pos_ + size;
  try {
    if (end > data_.size()) data_.resize(end);  // a gap left by a seek past the end reads as zeros
  } catch (const std::exception&) {
    // The position has not moved yet, but the write budget is already spent.
    return E_OUTOFMEMORY;
  }
  std::memcpy(data_.data() + pos_, buffer, size);
  pos_ = end;
  if (written) *written = size;
  return S_OK;
}

HRESULT CMemoryStream::Seek(std::int64_t offset, SeekOrigin origin, std::uint64_t* newPosition) {
  if (failSeeks_) return STG_E_INVALIDFUNCTION;
  const std::uint64_t base = origin == SeekOrigin::Begin     ? 0
                             : origin == SeekOrigin::Current ? pos_
                                                             : data_.size();
  // Computes the magnitude without negating the smallest 64-bit value, which would overflow. For
  // -5 it is 4 + 1 = 5, refused when the base is below 5.
  if (offset < 0 && static_cast<std::uint64_t>(-(offset + 1)) + 1 > base) return STG_E_INVALIDFUNCTION;
  if (offset > 0 && static_cast<std::uint64_t>(offset) > std::numeric_limits<std::int64_t>::max() - base)
    return STG_E_INVALIDFUNCTION;
  // A negative offset wraps in the unsigned sum to the right result: base 10 and offset -3 give 7.
  // A position past the end is accepted.
  pos_ = base + static_cast<std::uint64_t>(offset);
  if (newPosition) *newPosition = pos_;
  return S_OK;
}

HRESULT CMemoryStream::GetSize(std::uint64_t* size) {
  if (!size) return E_POINTER;
  *size = data_.size();
  return S_OK;
}

}  // namespace com
