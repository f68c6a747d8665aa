/*
 * Checks the outer shell of a stored XML text, first that it parses, then its root name, then its
 * version, and hands the root element back.
 */
#include "frame/host/stored_xml.h"

#include "com/text.h"

namespace frame {

xml::Node LoadStoredRoot(xml::Document& document, const std::string& utf8, const char16_t* rootName,
                         const char16_t* version, const std::string& kind,
                         const std::function<void(const std::string&)>& fail) {
  xml::ParseError error;
  // Each check relies on `fail` throwing: if it returned, the code would go on with a document
  // that did not load.
  if (!document.LoadXmlUtf8(utf8, &error))
    fail("malformed or truncated XML (" + Narrow(error.description) + " at character " +
         std::to_string(error.offset) + ")");
  const xml::Node root = document.DocumentElement();
  if (root.Name() != rootName) fail("the root element is not " + Narrow(rootName));
  // A missing version attribute is refused too, and shown as ''.
  if (root.GetAttribute(u"version") != std::u16string(version))
    fail("unknown " + kind + " version '" + Narrow(root.GetAttribute(u"version").value_or(u"")) + "'");
  return root;
}

}  // namespace frame
