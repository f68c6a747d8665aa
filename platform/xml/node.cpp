// Node: names, namespaces, text, attributes and tree building over pugixml handles.
#include "com/errors.h"
#include "xml/impl.h"
#include "xml/namespaces.h"
#include "xml/serialise.h"
#include "xml/utf.h"

namespace xml {

using detail::FromU8;
using detail::ToU8;

Node DocumentImpl::Wrap(pugi::xml_node node) {
  // An empty pugixml handle becomes a null Node, so callers can wrap the result of a search or a
  // parent step without testing it first.
  if (!node) return {};
  NodeType type = NodeType::Other;
  switch (node.type()) {
    case pugi::node_document:
      type = NodeType::Document;
      break;
    case pugi::node_element:
      type = NodeType::Element;
      break;
    case pugi::node_pcdata:
    case pugi::node_cdata:
      type = NodeType::Text;
      break;
    default:
      break;
  }
  return Node(type, node.internal_object(), nullptr, this);
}

Node DocumentImpl::Wrap(pugi::xml_attribute attribute, pugi::xml_node owner) {
  if (!attribute) return {};
  // A pugixml attribute has no link back to its element, so the owner travels in the handle;
  // Parent and NamespaceUri depend on it.
  return Node(NodeType::Attribute, attribute.internal_object(), owner.internal_object(), this);
}

Node DocumentImpl::Wrap(const pugi::xpath_node& found) {
  return found.attribute() ? Wrap(found.attribute(), found.parent()) : Wrap(found.node());
}

pugi::xml_node DocumentImpl::NodeOf(const Node& node) {
  // The type must be tested before the cast, because handle_ is untyped and points to an attribute
  // structure when the Node is an attribute.
  if (node.type_ == NodeType::Null || node.type_ == NodeType::Attribute) return {};
  return pugi::xml_node(static_cast<pugi::xml_node_struct*>(node.handle_));
}

pugi::xml_attribute DocumentImpl::AttributeOf(const Node& node) {
  if (node.type_ != NodeType::Attribute) return {};
  return pugi::xml_attribute(static_cast<pugi::xml_attribute_struct*>(node.handle_));
}

pugi::xml_node DocumentImpl::OwnerOf(const Node& node) {
  if (node.type_ != NodeType::Attribute) return {};
  return pugi::xml_node(static_cast<pugi::xml_node_struct*>(node.owner_));
}

namespace {

// Anything but an element gives an empty pugixml handle. Its queries return empty results and its
// loops run zero times, so most callers can chain on the result without a check.
pugi::xml_node ElementOf(const Node& node) {
  auto n = DocumentImpl::NodeOf(node);
  return n.type() == pugi::node_element ? n : pugi::xml_node();
}

// Element or document: the nodes that can take children.
pugi::xml_node ContainerOf(const Node& node) {
  auto n = DocumentImpl::NodeOf(node);
  return n.type() == pugi::node_element || n.type() == pugi::node_document ? n : pugi::xml_node();
}

// The qualified name of an element or attribute; "" for anything else.
std::string_view QualifiedName(const Node& node) {
  if (auto a = DocumentImpl::AttributeOf(node)) return a.name();
  if (auto e = ElementOf(node)) return e.name();
  return {};
}

// Traversal is depth first, so text at every level is joined in document order, while comments and
// processing instructions add nothing.
struct TextCollector : pugi::xml_tree_walker {
  std::string text;
  bool for_each(pugi::xml_node& node) override {
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) text += node.value();
    return true;
  }
};

// The element must already be linked to its parent, or inherited bindings would be missed and
// declared again. A missing declaration (nullopt) differs from every URI, the empty one included.
void DeclareIfNeeded(pugi::xml_node element, std::string_view prefix, const std::string& uri) {
  if (detail::LookupNamespace(element, prefix) == uri) return;
  const auto name = detail::DeclarationName(prefix);
  // A declaration of this prefix on the element itself is overwritten, since a second attribute of
  // the same name would make the written text fail to load.
  auto declaration = element.attribute(name.c_str());
  if (!declaration) declaration = element.append_attribute(name.c_str());
  declaration.set_value(uri.c_str());
}

pugi::xml_node NewElement(pugi::xml_node element, const std::u16string& qualifiedName,
                          const std::u16string& namespaceUri) {
  const auto name = ToU8(qualifiedName);
  element.set_name(name.c_str());
  if (!namespaceUri.empty()) DeclareIfNeeded(element, detail::PrefixOf(name), ToU8(namespaceUri));
  return element;
}

// A copied element keeps the meaning of its prefixes: bindings it took from its old ancestors are
// declared on it where the new ancestors bind them differently.
void CarryBindings(pugi::xml_node source, pugi::xml_node copy) {
  // For example, if p meant urn:a at the source and means urn:b at the destination, the copy gets
  // xmlns:p="urn:a"; if it means urn:a in both places, nothing is added. A non-empty prefix
  // without a binding at the source is left as it is.
  for (const auto& binding : detail::OuterBindings(source)) {
    const auto here = detail::LookupNamespace(copy, binding.prefix);
    if (binding.uri)
      DeclareIfNeeded(copy, binding.prefix, *binding.uri);
    else if (binding.prefix.empty() && here && !here->empty())
      DeclareIfNeeded(copy, "", "");  // it was in no namespace and must stay there
  }
}

}  // namespace

std::u16string Node::Name() const {
  auto n = DocumentImpl::NodeOf(*this);
  // An attribute and a null handle both give an empty node here and reach the default branch,
  // where QualifiedName returns the attribute's name or an empty text.
  switch (n.type()) {
    case pugi::node_document:
      return u"#document";
    case pugi::node_pcdata:
      return u"#text";
    case pugi::node_cdata:
      return u"#cdata-section";
    case pugi::node_comment:
      return u"#comment";
    case pugi::node_pi:
    case pugi::node_declaration:
      return FromU8(n.name());
    default:
      return FromU8(QualifiedName(*this));
  }
}

std::u16string Node::LocalName() const {
  return FromU8(detail::LocalNameOf(QualifiedName(*this)));
}

std::u16string Node::Prefix() const {
  return FromU8(detail::PrefixOf(QualifiedName(*this)));
}

std::u16string Node::NamespaceUri() const {
  const auto name = QualifiedName(*this);
  const auto prefix = detail::PrefixOf(name);
  if (auto a = DocumentImpl::AttributeOf(*this)) {
    if (name == "xmlns" || prefix == "xmlns") return u"http://www.w3.org/2000/xmlns/";
    if (prefix.empty()) return {};  // unprefixed attributes are in no namespace
    // The search starts at the owning element because that element may declare the prefix itself.
    // An undeclared prefix gives the same empty result as no namespace.
    return FromU8(detail::LookupNamespace(DocumentImpl::OwnerOf(*this), prefix).value_or(""));
  }
  if (auto e = ElementOf(*this)) return FromU8(detail::LookupNamespace(e, prefix).value_or(""));
  return {};
}

std::u16string Node::Text() const {
  if (auto a = DocumentImpl::AttributeOf(*this)) return FromU8(a.value());
  if (auto c = ContainerOf(*this)) {
    TextCollector collector;
    c.traverse(collector);
    return FromU8(collector.text);
  }
  // Text, comments and the like return their own value; a null handle ends here too and gives an
  // empty text.
  return FromU8(DocumentImpl::NodeOf(*this).value());
}

std::string Node::TextUtf8() const {
  // A character reference to a surrogate can leave an ill-formed sequence in the tree, so stored
  // bytes are made well-formed on the way out.
  if (auto a = DocumentImpl::AttributeOf(*this)) return detail::WellFormedU8(a.value());
  if (auto c = ContainerOf(*this)) {
    TextCollector collector;
    c.traverse(collector);
    return detail::WellFormedU8(std::move(collector.text));
  }
  return detail::WellFormedU8(DocumentImpl::NodeOf(*this).value());
}

void Node::SetText(const std::u16string& text) {
  // The text must hold no NUL: set_value takes a C string and would stop at the first one.
  const auto value = ToU8(text);
  if (auto a = DocumentImpl::AttributeOf(*this)) {
    a.set_value(value.c_str());
  } else if (auto e = ElementOf(*this)) {
    while (e.first_child()) e.remove_child(e.first_child());
    // Empty text adds no node, so the element is left childless and is written in the short
    // self-closing form. Handles to the former children are invalid from here on.
    if (!value.empty()) e.append_child(pugi::node_pcdata).set_value(value.c_str());
  } else if (auto n = DocumentImpl::NodeOf(*this); n && n.type() != pugi::node_document) {
    n.set_value(value.c_str());
  }
}

std::optional<std::u16string> Node::GetAttribute(const std::u16string& name) const {
  // An absent attribute and a handle that is not an element both give nullopt, while an attribute
  // that is present but empty gives an empty string.
  if (auto a = ElementOf(*this).attribute(ToU8(name).c_str())) return FromU8(a.value());
  return std::nullopt;
}

void Node::SetAttribute(const std::u16string& name, const std::u16string& value) {
  auto e = ElementOf(*this);
  if (!e) return;
  const auto key = ToU8(name);
  auto a = e.attribute(key.c_str());
  // An existing attribute is changed in place and so keeps its position in the written order.
  if (!a) a = e.append_attribute(key.c_str());
  a.set_value(ToU8(value).c_str());
}

bool Node::RemoveAttribute(const std::u16string& name) {
  return ElementOf(*this).remove_attribute(ToU8(name).c_str());
}

std::vector<std::pair<std::u16string, std::u16string>> Node::Attributes() const {
  std::vector<std::pair<std::u16string, std::u16string>> out;
  for (auto a : ElementOf(*this).attributes()) out.emplace_back(FromU8(a.name()), FromU8(a.value()));
  return out;
}

Node Node::Parent() const {
  // Ownership is held in owner_, so an attribute cannot go through NodeOf, which would return an
  // empty node for it.
  if (type_ == NodeType::Attribute) return doc_->Wrap(DocumentImpl::OwnerOf(*this));
  return doc_ ? doc_->Wrap(DocumentImpl::NodeOf(*this).parent()) : Node();
}

std::vector<Node> Node::ChildElements() const {
  std::vector<Node> out;
  // doc_ is null in a null handle, but then there are no children to loop over and it is not
  // dereferenced.
  for (auto child : ContainerOf(*this).children())
    if (child.type() == pugi::node_element) out.push_back(doc_->Wrap(child));
  return out;
}

Node Node::FirstChildElement(const std::u16string& name) const {
  const auto wanted = ToU8(name);
  // Names are compared as written, prefix included, so p:A and q:A differ even when both prefixes
  // are bound to the same URI.
  for (auto child : ContainerOf(*this).children())
    if (child.type() == pugi::node_element && (wanted.empty() || wanted == child.name()))
      return doc_->Wrap(child);
  return {};
}

namespace {
// A document holds a single root element; anything else takes any number of children.
bool CanTakeElement(pugi::xml_node parent) {
  // An empty handle converts to false here. This is what keeps AppendElement and
  // InsertElementBefore from using doc_ on a null Node.
  if (parent.type() != pugi::node_document) return bool(parent);
  for (auto child : parent.children())
    if (child.type() == pugi::node_element) return false;
  return true;
}
}  // namespace

Node Node::AppendElement(const std::u16string& qualifiedName, const std::u16string& namespaceUri) {
  auto parent = ContainerOf(*this);
  if (!CanTakeElement(parent)) return {};
  // The element is attached first and named afterwards, so that the namespace lookup in NewElement
  // can see the declarations of its new ancestors.
  return doc_->Wrap(NewElement(parent.append_child(pugi::node_element), qualifiedName, namespaceUri));
}

Node Node::InsertElementBefore(const std::u16string& qualifiedName, const Node& before,
                               const std::u16string& namespaceUri) {
  if (before.IsNull()) return AppendElement(qualifiedName, namespaceUri);
  auto parent = ContainerOf(*this);
  auto next = DocumentImpl::NodeOf(before);
  // Everything is checked before the insertion, so a refusal leaves the tree unchanged. Comparing
  // parents also rejects a node of another document or a deeper descendant, and an attribute gives
  // an empty next.
  if (!CanTakeElement(parent) || !next || next.parent() != parent) return {};
  return doc_->Wrap(
      NewElement(parent.insert_child_before(pugi::node_element, next), qualifiedName, namespaceUri));
}

void Node::AppendText(const std::u16string& text) {
  // Each call adds a separate text node, even for empty text; an element holding just that is
  // written with a start and an end tag, unlike after SetText with empty text.
  if (auto e = ElementOf(*this)) e.append_child(pugi::node_pcdata).set_value(ToU8(text).c_str());
}

void Node::AppendTextUtf8(std::string_view text) {
  if (auto e = ElementOf(*this))
    e.append_child(pugi::node_pcdata).set_value(detail::WellFormedU8(std::string(text)).c_str());
}

Node Node::AppendCopy(const Node& other) {
  auto e = ElementOf(*this);
  if (!e) return {};
  if (auto a = DocumentImpl::AttributeOf(other)) {
    // An attribute of the same name is reused and takes the new value, which keeps names unique on
    // the element.
    auto copy = e.attribute(a.name());
    if (!copy) copy = e.append_attribute(a.name());
    copy.set_value(a.value());
    return doc_->Wrap(copy, e);
  }
  auto source = DocumentImpl::NodeOf(other);
  if (source.type() == pugi::node_document)
    source = source.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; });
  if (!source) return {};
  // The copy is placed before its bindings are compared, because the lookup must run through its
  // new ancestors. The source keeps its own place and declarations.
  auto copy = e.append_copy(source);
  if (copy.type() == pugi::node_element) CarryBindings(source, copy);
  return doc_->Wrap(copy);
}

bool Node::RemoveChild(const Node& child) {
  auto parent = ContainerOf(*this);
  auto node = DocumentImpl::NodeOf(child);
  // Only a direct child is removed; a deeper descendant, an attribute or a null handle gives
  // false. Handles into the removed subtree must not be used afterwards.
  return parent && node && node.parent() == parent && parent.remove_child(node);
}

std::u16string Node::Xml() const {
  if (auto a = DocumentImpl::AttributeOf(*this)) {
    std::string out;
    detail::WriteAttribute(out, a.name(), a.value());
    return FromU8(out);
  }
  auto node = DocumentImpl::NodeOf(*this);
  if (!node) return {};
  // An element written alone carries the declarations of the prefixes it borrows from its ancestors.
  detail::Declarations extra;
  // The borrowed declarations are passed to the writer instead of being set on the element, so
  // this const call leaves the tree alone. They cannot repeat an attribute of the element, since
  // OuterBindings leaves out prefixes declared there. An empty default namespace is skipped
  // because text standing alone starts without one.
  if (node.type() == pugi::node_element)
    for (const auto& binding : detail::OuterBindings(node))
      if (binding.uri && !(binding.prefix.empty() && binding.uri->empty()))
        extra.emplace_back(detail::DeclarationName(binding.prefix), *binding.uri);
  std::string out;
  // WriteNode applies extra to this top element and does not hand it down to the children, which
  // inherit the declarations.
  detail::WriteNode(out, node, *doc_, extra);
  return FromU8(out);
}

}  // namespace xml
