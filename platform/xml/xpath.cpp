// XPath selection through pugixml, whose name tests compare qualified names as written.
#include <stdexcept>

#include "xml/impl.h"
#include "xml/utf.h"

namespace xml {

namespace {

pugi::xpath_query Compile(const std::u16string& xpath) {
  const auto text = detail::ToU8(xpath);
  try {
    pugi::xpath_query query(text.c_str());
    // An expression such as count(a) compiles but yields a number. The exception thrown for it is
    // no xpath_exception, so the handler below does not reword it.
    if (query.return_type() != pugi::xpath_type_node_set)
      throw std::invalid_argument("XPath expression does not select nodes: " + text);
    return query;
  } catch (const pugi::xpath_exception& e) {
    throw std::invalid_argument("Invalid XPath expression '" + text + "': " + e.what());
  }
}

pugi::xpath_node Context(const Node& node) {
  // A pugixml attribute handle cannot lead back to its element, so the owner goes along for steps
  // such as "..".
  if (auto a = DocumentImpl::AttributeOf(node)) return pugi::xpath_node(a, DocumentImpl::OwnerOf(node));
  return pugi::xpath_node(DocumentImpl::NodeOf(node));
}

}  // namespace

Node Node::SelectSingleNode(const std::u16string& xpath) const {
  // Compiled ahead of the null test, so a bad expression raises on a null node too.
  const auto query = Compile(xpath);
  if (IsNull()) return {};
  return doc_->Wrap(query.evaluate_node(Context(*this)));
}

std::vector<Node> Node::SelectNodes(const std::u16string& xpath) const {
  const auto query = Compile(xpath);
  std::vector<Node> out;
  if (IsNull()) return out;
  auto found = query.evaluate_node_set(Context(*this));
  // pugixml may return the set unsorted; this puts it in document order.
  found.sort();
  for (const auto& n : found) out.push_back(doc_->Wrap(n));
  return out;
}

std::u16string XPathLiteral(const std::u16string& text) {
  if (text.find(u'\'') == std::u16string::npos) return u"'" + text + u"'";
  if (text.find(u'"') == std::u16string::npos) return u"\"" + text + u"\"";
  // XPath 1.0 has no escapes: the apostrophes go in double-quoted parts of a concat().
  std::u16string out = u"concat(";
  std::size_t start = 0;
  for (auto quote = text.find(u'\''); quote != std::u16string::npos; quote = text.find(u'\'', start)) {
    // Text a'b"c becomes concat('a',"'",'b"c'). Each round closes one part and adds the apostrophe
    // as its own argument.
    out += u"'" + text.substr(start, quote - start) + u"',\"'\",";
    start = quote + 1;
  }
  // With a trailing apostrophe this last part is '', which concat() accepts.
  return out + u"'" + text.substr(start) + u"')";
}

}  // namespace xml
