// Document: loading with the checks pugixml leaves to us, the root and the whole-document text.
#include <atomic>
#include <optional>
#include <string_view>

#include "com/errors.h"
#include "xml/impl.h"
#include "xml/namespaces.h"
#include "xml/serialise.h"
#include "xml/utf.h"

namespace xml {

namespace {

std::atomic<bool> failCreation{false};

// pugixml never loads external entities or expands declared ones; it keeps the DOCTYPE as a node
// so that we can refuse it. As a fragment it keeps stray top-level text, which we refuse too.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration | pugi::parse_doctype |
                                   pugi::parse_comments | pugi::parse_pi | pugi::parse_fragment;

// Deeper documents are refused so that no recursive walk over a loaded tree can exhaust the stack.
constexpr unsigned kMaxDepth = 512;

struct Refusal {
  std::string description;
  pugi::xml_node at;
};

// Duplicate attributes and excessive nesting, which pugixml accepts.
class ElementCheck : public pugi::xml_tree_walker {
 public:
  std::optional<Refusal> refusal;
  bool for_each(pugi::xml_node& node) override {
    if (node.type() != pugi::node_element) return true;
    if (depth() > static_cast<int>(kMaxDepth)) refusal = Refusal{"Elements are nested too deeply", node};
    for (auto a = node.first_attribute(); a && !refusal; a = a.next_attribute())
      for (auto b = a.next_attribute(); b && !refusal; b = b.next_attribute())
        if (std::string_view(a.name()) == b.name())
          refusal = Refusal{"Attribute '" + std::string(a.name()) + "' appears more than once", node};
    return !refusal;
  }
};

std::optional<Refusal> CheckStructure(pugi::xml_document& doc) {
  int elements = 0;
  for (auto child : doc.children()) {
    switch (child.type()) {
      case pugi::node_doctype:
        return Refusal{"A document type definition (DTD) is not allowed", child};
      case pugi::node_pcdata:
      case pugi::node_cdata:
        return Refusal{"Text is not allowed outside the root element", child};
      case pugi::node_declaration:
        if (child != doc.first_child()) return Refusal{"The XML declaration must come first", child};
        break;
      case pugi::node_element:
        if (++elements > 1) return Refusal{"Only one root element is allowed", child};
        break;
      default:
        break;
    }
  }
  if (elements == 0) return Refusal{"No root element found", {}};
  ElementCheck check;
  doc.traverse(check);
  return check.refusal;
}

// Where a node starts in the loaded text: its '<', or the text itself for character data.
std::size_t StartOf(pugi::xml_node node, std::string_view text) {
  const auto at = node ? node.offset_debug() : static_cast<std::ptrdiff_t>(text.size());
  if (at < 0) return 0;
  auto start = static_cast<std::size_t>(at);
  if (node && node.type() != pugi::node_pcdata && node.type() != pugi::node_cdata) {
    const auto open = text.rfind('<', start);
    if (open != std::string_view::npos) start = open;
  }
  return start;
}

std::string DeclarationTextOf(pugi::xml_node declaration, std::string_view text) {
  const auto start = StartOf(declaration, text);
  const auto end = text.find("?>", start);
  return std::string(
      text.substr(start, end == std::string_view::npos ? std::string_view::npos : end + 2 - start));
}

bool Fail(ParseError* error, std::string_view description, std::size_t offset) {
  if (error) *error = ParseError{detail::FromU8(description), offset};
  return false;
}

// Loads well-formed UTF-8 without NUL into the emptied document.
bool Parse(DocumentImpl& impl, std::string_view utf8, ParseError* error) {
  auto& doc = impl.doc;
  const auto result = doc.load_buffer(utf8.data(), utf8.size(), kParseOptions, pugi::encoding_utf8);
  std::optional<Refusal> refusal;
  if (!result)
    refusal = Refusal{result.description(), {}};
  else
    refusal = CheckStructure(doc);
  if (refusal) {
    const auto at = result ? StartOf(refusal->at, utf8) : static_cast<std::size_t>(result.offset);
    impl.Clear();
    return Fail(error, refusal->description, detail::Utf16Offset(utf8, at));
  }

  if (auto first = doc.first_child(); first.type() == pugi::node_declaration) {
    impl.loadedDeclaration = first.internal_object();
    impl.declarationText = DeclarationTextOf(first, utf8);
  }
  if (error) *error = {};
  return true;
}

}  // namespace

Document::Document() {
  if (failCreation) throw ComError{E_POINTER, u"The XML document object could not be created", {}, u"xml"};
  impl_ = std::make_unique<DocumentImpl>();
}

Document::~Document() = default;
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;

void Document::FailCreationForTests(bool fail) {
  failCreation = fail;
}

bool Document::LoadXml(const std::u16string& text, ParseError* error) {
  if (!impl_) impl_ = std::make_unique<DocumentImpl>();
  impl_->Clear();
  if (auto bad = detail::FirstInvalidCharacter(text)) return Fail(error, "Invalid character", *bad);
  return Parse(*impl_, detail::ToU8(text), error);
}

bool Document::LoadXmlUtf8(std::string_view text, ParseError* error) {
  // An ill-formed sequence takes the road through UTF-16, where it becomes U+FFFD.
  if (!detail::IsWellFormedU8(text)) return LoadXml(detail::FromU8(text), error);
  if (!impl_) impl_ = std::make_unique<DocumentImpl>();
  impl_->Clear();
  // Well-formed UTF-8 encodes no surrogate, so NUL is the one character to refuse here.
  if (const auto nul = text.find('\0'); nul != std::string_view::npos)
    return Fail(error, "Invalid character", detail::Utf16Offset(text, nul));
  return Parse(*impl_, text, error);
}

bool Document::IsEmpty() const {
  return !impl_ || !impl_->doc.document_element();
}

Node Document::AsNode() const {
  return impl_ ? impl_->Wrap(impl_->doc) : Node();
}

Node Document::DocumentElement() const {
  return impl_ ? impl_->Wrap(impl_->doc.document_element()) : Node();
}

Node Document::CreateRoot(const std::u16string& qualifiedName, const std::u16string& namespaceUri) {
  if (!impl_) impl_ = std::make_unique<DocumentImpl>();
  auto& doc = impl_->doc;
  for (auto child = doc.first_child(); child;) {
    auto next = child.next_sibling();
    if (child.type() != pugi::node_declaration) doc.remove_child(child);
    child = next;
  }
  return AsNode().AppendElement(qualifiedName, namespaceUri);
}

std::u16string Document::Xml() const {
  return AsNode().Xml();
}

std::string Document::XmlUtf8() const {
  if (!impl_) return {};
  std::string out;
  // With a margin for references and the declaration: one more growth would copy the whole text.
  const std::size_t size = detail::UnescapedSize(impl_->doc);
  out.reserve(size + size / 16 + 256);
  detail::WriteNode(out, impl_->doc, *impl_);
  // Only a character reference to a surrogate puts an ill-formed sequence into a tree.
  return detail::WellFormedU8(std::move(out));
}

}  // namespace xml
