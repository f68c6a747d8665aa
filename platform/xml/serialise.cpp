#include "xml/serialise.h"

#include <cstring>
#include <string_view>

#include "xml/impl.h"

namespace xml::detail {

namespace {

// The reference a character needs; none for most. Text needs only markup characters and CR (which a
// reader would turn into a line feed); attribute values also need the quote and every line break,
// which a reader would turn into a blank.
const char* Reference(char c, bool inAttribute) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '\r':
      return "&#13;";
    case '"':
      return inAttribute ? "&quot;" : nullptr;
    case '\n':
      return inAttribute ? "&#10;" : nullptr;
    case '\t':
      return inAttribute ? "&#9;" : nullptr;
    default:
      return nullptr;
  }
}

void WriteEscaped(std::string& out, const char* text, bool inAttribute) {
  // The engine's values end at their NUL, so strcspn can find the next character that needs a
  // reference; it scans many bytes a step, which counts in megabytes of base64 text.
  const char* needReference = inAttribute ? "&<>\r\"\n\t" : "&<>\r";
  for (;;) {
    const std::size_t plain = std::strcspn(text, needReference);
    out.append(text, plain);
    text += plain;
    if (*text == '\0') return;
    out.append(Reference(*text, inAttribute));
    ++text;
  }
}

void WriteCData(std::string& out, std::string_view text) {
  // "]]>" cannot appear inside a section, so it is split across two.
  out += "<![CDATA[";
  for (std::size_t end; (end = text.find("]]>")) != std::string_view::npos; text.remove_prefix(end + 2))
    out.append(text.substr(0, end + 2)).append("]]><![CDATA[");
  out.append(text).append("]]>");
}

void WriteDeclaration(std::string& out, pugi::xml_node node, const DocumentImpl& impl) {
  if (node.internal_object() == impl.loadedDeclaration) {
    out += impl.declarationText;
    return;
  }
  out += "<?xml";
  for (auto a : node.attributes()) {
    out += ' ';
    WriteAttribute(out, a.name(), a.value());
  }
  out += "?>";
}

void WriteElement(std::string& out, pugi::xml_node node, const DocumentImpl& impl,
                  const Declarations& extra) {
  out.append("<").append(node.name());
  for (auto a : node.attributes()) {
    out += ' ';
    WriteAttribute(out, a.name(), a.value());
  }
  for (const auto& [name, uri] : extra) {
    out += ' ';
    WriteAttribute(out, name.c_str(), uri.c_str());
  }
  if (!node.first_child()) {
    out += "/>";
    return;
  }
  out += '>';
  for (auto child : node.children()) WriteNode(out, child, impl);
  out.append("</").append(node.name()).append(">");
}

}  // namespace

std::size_t UnescapedSize(pugi::xml_node node) {
  std::size_t size = 2 * std::strlen(node.name()) + std::strlen(node.value()) + 5;              // <a>v</a>
  for (auto a : node.attributes()) size += std::strlen(a.name()) + std::strlen(a.value()) + 4;  // a="v"
  for (auto child : node.children()) size += UnescapedSize(child);
  return size;
}

void WriteAttribute(std::string& out, const char* name, const char* value) {
  out.append(name).append("=\"");
  WriteEscaped(out, value, true);
  out += '"';
}

void WriteNode(std::string& out, pugi::xml_node node, const DocumentImpl& impl, const Declarations& extra) {
  switch (node.type()) {
    case pugi::node_document:
      for (auto child : node.children()) WriteNode(out, child, impl);
      break;
    case pugi::node_element:
      WriteElement(out, node, impl, extra);
      break;
    case pugi::node_pcdata:
      WriteEscaped(out, node.value(), false);
      break;
    case pugi::node_cdata:
      WriteCData(out, node.value());
      break;
    case pugi::node_comment:
      out.append("<!--").append(node.value()).append("-->");
      break;
    case pugi::node_declaration:
      WriteDeclaration(out, node, impl);
      break;
    case pugi::node_pi:
      out.append("<?").append(node.name());
      if (*node.value()) out.append(" ").append(node.value());
      out += "?>";
      break;
    default:
      break;  // a document type never gets into a loaded document
  }
}

}  // namespace xml::detail
