// A frame's stream for a save that runs an action once, at its first write from a given byte on:
// there the save has written everything before that byte. Tests change a data set there, as another
// thread may while a save writes.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "com/stream.h"

namespace krn::test {

class StreamActingAt : public com::CMemoryStream {
 public:
  StreamActingAt(std::uint64_t at, std::function<void()> action) : at_(at), action_(std::move(action)) {}
  HRESULT Write(const void* buffer, std::uint32_t size, std::uint32_t* written) override {
    if (action_ && position() >= at_) std::exchange(action_, nullptr)();
    return CMemoryStream::Write(buffer, size, written);
  }

 private:
  const std::uint64_t at_;
  std::function<void()> action_;
};

}  // namespace krn::test
