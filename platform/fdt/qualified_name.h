// Qualified XML names as the FDT documents write them ("fdt:CommunicationData").
#pragma once

#include <string_view>

namespace fdt {

// The part after the prefix: "CommunicationData" for "fdt:CommunicationData".
constexpr std::u16string_view LocalNameOf(std::u16string_view qualifiedName) {
  const auto colon = qualifiedName.find(u':');
  return colon == std::u16string_view::npos ? qualifiedName : qualifiedName.substr(colon + 1);
}

}  // namespace fdt
