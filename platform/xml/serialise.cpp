#include "xml/serialise.h"

#include <string_view>

#include "xml/impl.h"

namespace xml::detail {

namespace {

void WriteAttributeValue(std::string& out, std::string_view value) {
  for (char c : value) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\n':
        out += "&#10;";
        break;
      case '\r':
        out += "&#13;";
        break;
      case '\t':
        out += "&#9;";
        break;
      default:
        out += c;
    }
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

void WriteAttribute(std::string& out, const char* name, const char* value) {
  out.append(name).append("=\"");
  WriteAttributeValue(out, value);
  out += '"';
}

void WriteEscapedText(std::string& out, const char* text) {
  for (const char* p = text; *p; ++p) {
    switch (*p) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '\r':
        out += "&#13;";
        break;  // a literal CR would be read back as a line feed
      default:
        out += *p;
    }
  }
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
      WriteEscapedText(out, node.value());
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
