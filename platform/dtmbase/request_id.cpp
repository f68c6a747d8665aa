/*
 * Parses a document, checks that its root is ViewData, and reads or writes one attribute there;
 * WithRequestId is the write with the attribute name fixed.
 */
#include "dtmbase/request_id.h"

#include "xml/dom.h"

namespace {

constexpr char16_t kViewData[] = u"ViewData";

}  // namespace

std::u16string WithRootAttribute(const std::u16string& document, const std::u16string& name,
                                 const std::u16string& value) {
  xml::Document parsed;
  if (!parsed.LoadXml(document)) return {};
  xml::Node root = parsed.DocumentElement();
  if (!root || root.Name() != kViewData) return {};
  root.SetAttribute(name, value);
  return parsed.Xml();
}

std::u16string WithRequestId(const std::u16string& document, const std::u16string& id) {
  return WithRootAttribute(document, kRequestIdAttribute, id);
}

std::u16string RequestIdOf(const std::u16string& document) {
  xml::Document parsed;
  if (!parsed.LoadXml(document)) return {};
  const xml::Node root = parsed.DocumentElement();
  if (!root || root.Name() != kViewData) return {};
  // A missing attribute and an empty one give the same result, so an empty id cannot be told from
  // none.
  return root.GetAttribute(kRequestIdAttribute).value_or(std::u16string());
}
