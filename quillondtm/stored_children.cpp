/*
 * Writes a set of system tags as a Children document with one Child element per tag and reads it
 * back. The set is sorted, so equal sets list their tags in the same order.
 */
#include "quillondtm/stored_children.h"

#include "xml/dom.h"

namespace quillon {

std::u16string ChildrenText(const std::set<std::u16string>& children) {
  xml::Document document;
  xml::Node root = document.CreateRoot(u"Children");
  for (const std::u16string& child : children) root.AppendElement(u"Child").SetAttribute(u"systemTag", child);
  return document.Xml();
}

std::set<std::u16string> ParseChildren(const std::u16string& text) {
  std::set<std::u16string> children;
  xml::Document document;
  if (text.empty() || !document.LoadXml(text)) return children;
  // A Child with a missing or empty tag is skipped.
  for (const xml::Node& child : document.SelectNodes(u"/Children/Child"))
    if (const auto tag = child.GetAttribute(u"systemTag"); tag && !tag->empty()) children.insert(*tag);
  return children;
}

}  // namespace quillon
