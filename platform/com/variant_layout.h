// How each fixed-size VARIANT type is held and stored: its payload width and how its bits read.
#pragma once

#include <cstdint>
#include <optional>

namespace com {

enum class PayloadKind { Signed, Unsigned, Float, Double };

struct FixedLayout {
  std::uint16_t vt;
  std::uint8_t size;  // bytes of the stored payload
  PayloadKind kind;
};

// The layout of a fixed-size type; nullopt for VT_EMPTY, VT_BSTR and every type stored as text.
std::optional<FixedLayout> FixedLayoutOf(std::uint16_t vt);

}  // namespace com
