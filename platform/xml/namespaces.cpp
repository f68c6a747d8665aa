/*
 * Resolves prefixes by reading xmlns attributes from a node upwards through its ancestors. Nothing
 * is cached, so a result reflects the tree as it stands at the call. For a whole subtree, a
 * recursive walk sets aside the prefixes declared within it and looks up the others from the
 * parent of its top element.
 */
#include "xml/namespaces.h"

#include <algorithm>

namespace xml::detail {

namespace {
constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

bool DeclaredOn(pugi::xml_node element, std::string_view prefix) {
  return element.attribute(DeclarationName(prefix).c_str());
}

// Prefixes a node relies on: its own and those of its attributes. xmlns and xml are built in.
std::vector<std::string_view> UsedPrefixes(pugi::xml_node element) {
  // The element's own prefix is entered even when empty, because an unprefixed element takes the
  // default namespace. An unprefixed attribute does not, so it adds nothing below.
  std::vector<std::string_view> used{PrefixOf(element.name())};
  for (auto a : element.attributes()) {
    std::string_view name = a.name();
    const auto prefix = PrefixOf(name);
    if (!prefix.empty() && prefix != "xmlns" && prefix != "xml") used.push_back(prefix);
  }
  return used;
}

void Collect(pugi::xml_node top, pugi::xml_node element, std::vector<OuterBinding>& out) {
  for (auto prefix : UsedPrefixes(element)) {
    if (prefix == "xml" || prefix == "xmlns") continue;
    bool declaredInside = false;
    // The climb includes top and ends there, so a declaration further up counts as an outer one.
    for (auto n = element; n && !declaredInside; n = n.parent()) {
      declaredInside = DeclaredOn(n, prefix);
      if (n == top) break;
    }
    const bool seen = std::any_of(out.begin(), out.end(), [&](const auto& b) { return b.prefix == prefix; });
    // One entry per prefix is enough: outer lookups share the same starting point, so a second use
    // would find the same URI.
    if (!declaredInside && !seen) out.push_back({std::string(prefix), LookupNamespace(top.parent(), prefix)});
  }
  for (auto child : element.children())
    if (child.type() == pugi::node_element) Collect(top, child, out);
}
}  // namespace

std::string_view PrefixOf(std::string_view qualifiedName) {
  const auto colon = qualifiedName.find(':');
  return colon == std::string_view::npos ? std::string_view{} : qualifiedName.substr(0, colon);
}

std::string_view LocalNameOf(std::string_view qualifiedName) {
  const auto colon = qualifiedName.find(':');
  return colon == std::string_view::npos ? qualifiedName : qualifiedName.substr(colon + 1);
}

std::string DeclarationName(std::string_view prefix) {
  return prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
}

std::optional<std::string> LookupNamespace(pugi::xml_node node, std::string_view prefix) {
  if (prefix == "xml") return std::string(kXmlNamespace);
  const auto name = DeclarationName(prefix);
  for (auto n = node; n; n = n.parent()) {
    if (n.type() != pugi::node_element) continue;
    // The nearest declaration wins, even an empty one: xmlns="" yields an empty string, which
    // callers can tell from nullopt.
    if (auto a = n.attribute(name.c_str())) return std::string(a.value());
  }
  return std::nullopt;
}

std::vector<OuterBinding> OuterBindings(pugi::xml_node element) {
  std::vector<OuterBinding> out;
  if (element.type() == pugi::node_element) Collect(element, element, out);
  return out;
}

}  // namespace xml::detail
