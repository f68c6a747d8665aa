// PROFIBUS station addresses as the JQX views take them from the user.
#pragma once

#include <optional>
#include <string>

namespace jqxgui {

// A master or a slave is given 0 to 125; 126 is the address a slave has until it is given one.
inline constexpr int kHighestStationAddress = 125;

// The address a text names when it is written plainly: decimal digits only, without sign, blanks or
// leading zeros, 0 to 125; nullopt for anything else.
std::optional<int> PlainStationAddress(const std::u16string& text);

}  // namespace jqxgui
