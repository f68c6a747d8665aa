// Namespace bindings read from the xmlns attributes of a pugixml tree.
#pragma once

#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xml::detail {

std::string_view PrefixOf(std::string_view qualifiedName);
std::string_view LocalNameOf(std::string_view qualifiedName);
// "xmlns" for the default namespace, "xmlns:p" otherwise.
std::string DeclarationName(std::string_view prefix);

// The URI bound to `prefix` ("" for the default namespace) at `node`, looking at the node and its
// ancestors; nullopt when no declaration is in scope.
std::optional<std::string> LookupNamespace(pugi::xml_node node, std::string_view prefix);

// The prefixes that `element` and its descendants use but do not declare themselves, each with
// the binding in scope at the element (nullopt when there is none), in order of first use.
struct OuterBinding {
  std::string prefix;
  std::optional<std::string> uri;
};
std::vector<OuterBinding> OuterBindings(pugi::xml_node element);

}  // namespace xml::detail
