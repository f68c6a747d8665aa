#include "interfaceui/jqx/station_address.h"

#include "com/text.h"

namespace jqxgui {

std::optional<int> PlainStationAddress(const std::u16string& text) {
  const auto value = com::ParseDecimalStrict(text, 0, kHighestStationAddress);
  // The strict conversion still takes a sign or leading zeros: the text must be the number's own.
  if (!value || text != com::FormatDecimal(*value)) return std::nullopt;
  return static_cast<int>(*value);
}

}  // namespace jqxgui
