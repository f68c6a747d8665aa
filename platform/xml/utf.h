// UTF-16 <-> UTF-8 for the pugixml engine, which works on UTF-8. Never throws: unpaired surrogates
// and invalid bytes become U+FFFD.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace xml::detail {

std::string ToU8(std::u16string_view text);
std::u16string FromU8(std::string_view text);

// Whether the bytes are UTF-8 that FromU8 reads without replacing anything (no encoded surrogate, no
// overlong or cut sequence).
bool IsWellFormedU8(std::string_view text);
// The text itself when well-formed, else ToU8(FromU8(text)): the bytes a trip through UTF-16 gives.
std::string WellFormedU8(std::string text);

// Position of the first unit no document may hold: an unpaired surrogate, or NUL (which would end
// the engine's reading early and silently drop the rest).
std::optional<std::size_t> FirstInvalidCharacter(std::u16string_view text);

// UTF-16 length of the first `bytes` bytes of well-formed UTF-8 (a position reported by the engine
// turned into a position in the caller's text).
std::size_t Utf16Offset(std::string_view utf8, std::size_t bytes);

}  // namespace xml::detail
