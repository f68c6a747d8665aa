// The document object model every component uses for FDT documents (the MSXML role), over pugixml.
// Texts are UTF-16 at this interface; a few members take or give UTF-8 for bulk text (a file's bytes,
// a base64 payload) that would otherwise be converted back and forth whole. No other code includes
// pugixml.
//
// XPath: the subset the system uses (`//@A`, `//A`, `//p:A`, `//A/B/@p:c`, `//A/p:B[@n='v']`,
// relative `p:A/p:B`). Qualified names match as the document writes them: `fdt:DtmVariable`
// matches an element written with the prefix fdt, `DtmDevice` an unprefixed element in whatever
// default namespace.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xml {

struct ParseError {
  std::u16string description;
  std::size_t offset = 0;  // in UTF-16 code units of the input
};

class Document;
struct DocumentImpl;

enum class NodeType { Null, Document, Element, Attribute, Text, Other };

// A handle to a node of a Document; cheap to copy; valid while its Document lives and the node is
// not removed. A null handle answers every query with empty results.
class Node {
 public:
  Node() = default;
  bool IsNull() const { return type_ == NodeType::Null; }
  explicit operator bool() const { return !IsNull(); }
  NodeType Type() const { return type_; }

  std::u16string Name() const;          // qualified name as written ("fdt:DtmVariable")
  std::u16string LocalName() const;     // "DtmVariable"
  std::u16string Prefix() const;        // "fdt" or ""
  std::u16string NamespaceUri() const;  // resolved from the in-scope declarations; "" when none

  // Element: the concatenated text of all descendant text nodes. Attribute: its value.
  std::u16string Text() const;
  std::string TextUtf8() const;  // Text() in UTF-8
  // Element: replaces the children with one text node. Attribute: sets the value.
  void SetText(const std::u16string& text);

  // Attributes of an element, in document order (xmlns declarations included).
  std::optional<std::u16string> GetAttribute(const std::u16string& name) const;
  void SetAttribute(const std::u16string& name, const std::u16string& value);  // new ones are appended
  bool RemoveAttribute(const std::u16string& name);
  std::vector<std::pair<std::u16string, std::u16string>> Attributes() const;

  Node Parent() const;
  std::vector<Node> ChildElements() const;
  Node FirstChildElement(const std::u16string& name = {}) const;  // by qualified name; any when empty

  // Appends a new element. With a namespace URI, an xmlns declaration for the prefix (or the default
  // namespace) is added to the new element unless the same binding is already in scope. On the
  // document node this works only while the document has no root element; null otherwise.
  Node AppendElement(const std::u16string& qualifiedName, const std::u16string& namespaceUri = {});
  // As AppendElement, placed before `before` (null `before`: at the end); null when `before` is not
  // a child of this node.
  Node InsertElementBefore(const std::u16string& qualifiedName, const Node& before,
                           const std::u16string& namespaceUri = {});
  void AppendText(const std::u16string& text);
  // AppendText for UTF-8; an ill-formed sequence becomes U+FFFD, as in a conversion from UTF-16.
  void AppendTextUtf8(std::string_view text);
  // Deep copy of `other` (any document) as the last child of this element; returns the copy. The
  // copy declares the namespace bindings it took from its old ancestors where the new ones differ.
  // An attribute is copied onto this element; a document node copies its root element.
  Node AppendCopy(const Node& other);
  bool RemoveChild(const Node& child);

  // XPath selection with this node as the context. Throws std::invalid_argument for a malformed
  // expression (a programming error, never outside input).
  Node SelectSingleNode(const std::u16string& xpath) const;
  std::vector<Node> SelectNodes(const std::u16string& xpath) const;

  // Serialises this element (with the namespace declarations in scope that it and its descendants
  // use, so the text parses alone) or, for the document node, the whole document.
  std::u16string Xml() const;

  bool operator==(const Node& o) const { return handle_ == o.handle_ && type_ == o.type_; }

 private:
  friend class Document;
  friend struct DocumentImpl;
  Node(NodeType type, void* handle, void* owner, DocumentImpl* doc)
      : type_(type), handle_(handle), owner_(owner), doc_(doc) {}
  NodeType type_ = NodeType::Null;
  void* handle_ = nullptr;  // the pugixml node or attribute
  void* owner_ = nullptr;   // for an attribute: its element
  DocumentImpl* doc_ = nullptr;
};

// `text` as an XPath string literal: '...' or "...", or concat(...) when it holds both quotes. For
// predicates such as [@name=...] built from values that may hold quotes.
std::u16string XPathLiteral(const std::u16string& text);

// `value` as the text of a quoted attribute value in XML written by hand: & < > ' " become entity
// references, and LF, CR and TAB become character references so that a reader keeps them instead of
// turning them into blanks. Safe between either kind of quote.
std::u16string EscapeAttribute(const std::u16string& value);

class Document {
 public:
  // Throws ComError{E_POINTER} while the test switch below is set (as when the DOM class cannot be
  // created).
  Document();
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  Document(Document&&) noexcept;
  Document& operator=(Document&&) noexcept;

  // Parses the text, replacing the content. No DTD, no entity declarations, nothing external; a
  // literal LF, CR or TAB in an attribute value becomes a blank while &#10; keeps the line feed.
  // An undeclared entity reference stays literal text. Also refused: no root or more than one, text
  // outside the root, a repeated attribute, elements nested deeper than 512, NUL and unpaired
  // surrogates. Whitespace-only text between elements is dropped; comments, PIs and CDATA are kept.
  // On failure the document is empty and `error` says where (in UTF-16 units) and why.
  bool LoadXml(const std::u16string& text, ParseError* error = nullptr);
  // LoadXml of UTF-8 text, read as its conversion to UTF-16 would be (an ill-formed sequence is
  // U+FFFD; `error` counts UTF-16 units), without that conversion.
  bool LoadXmlUtf8(std::string_view text, ParseError* error = nullptr);
  bool IsEmpty() const;

  Node AsNode() const;           // the document node
  Node DocumentElement() const;  // the root element, or null
  // Makes a new root element (replacing any content but the declaration).
  Node CreateRoot(const std::u16string& qualifiedName, const std::u16string& namespaceUri = {});

  Node SelectSingleNode(const std::u16string& xpath) const { return AsNode().SelectSingleNode(xpath); }
  std::vector<Node> SelectNodes(const std::u16string& xpath) const { return AsNode().SelectNodes(xpath); }

  // The whole document; with its XML declaration written as the loaded text had it (for example
  // "<?xml version='1.0' ?>"), none when it had none. Attribute order is kept; in attribute values
  // & < > " and LF, CR, TAB are written as references; in text & < > and CR. Top-level nodes are
  // written one after another, without line breaks between them.
  std::u16string Xml() const;
  std::string XmlUtf8() const;  // Xml() in UTF-8

  // Test switch: while set, constructing a Document throws ComError{E_POINTER}.
  static void FailCreationForTests(bool fail);

 private:
  std::unique_ptr<DocumentImpl> impl_;
};

}  // namespace xml
