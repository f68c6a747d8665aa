// Writes a pugixml tree as text. Our own walk because attribute values need LF, CR and TAB written
// as character references to survive a round trip, and a loaded declaration is kept verbatim.
#pragma once

#include <pugixml.hpp>
#include <string>
#include <utility>
#include <vector>

namespace xml {
struct DocumentImpl;
}

namespace xml::detail {

// Namespace declarations (attribute name, URI) added to the outermost element written.
using Declarations = std::vector<std::pair<std::string, std::string>>;

void WriteNode(std::string& out, pugi::xml_node node, const DocumentImpl& impl,
               const Declarations& extra = {});
void WriteAttribute(std::string& out, const char* name, const char* value);  // name="value"
// What writing the node takes before any character is escaped: room to reserve, so that a document
// of megabytes is not copied over and over as its text grows.
std::size_t UnescapedSize(pugi::xml_node node);

}  // namespace xml::detail
