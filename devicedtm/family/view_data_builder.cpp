/*
 * Collects control values under one ViewData root and hands out the document's text. The
 * constructor makes the root, so a builder without values still yields an empty ViewData.
 */
#include "devicedtm/family/view_data_builder.h"

CViewDataBuilder::CViewDataBuilder() {
  EnsureRoot();
}

void CViewDataBuilder::EnsureRoot() {
  // A root already held is kept, so AddControlData can call this every time without adding a
  // second one.
  if (m_pRoot) return;
  m_pRoot = m_pDocument.SelectSingleNode(u"//ViewData");
  if (!m_pRoot) m_pRoot = m_pDocument.CreateRoot(u"ViewData");
}

xml::Node CViewDataBuilder::AddControlData(const std::u16string& tag, const std::u16string& value,
                                           const std::u16string& unit, bool enabled, bool modified) {
  EnsureRoot();
  xml::Node element = m_pRoot.AppendElement(u"ControlData");
  element.SetAttribute(u"tag", tag);
  element.SetAttribute(u"value", value);
  if (!unit.empty()) element.SetAttribute(u"unit", unit);
  element.SetAttribute(u"enabled", enabled ? u"1" : u"0");
  element.SetAttribute(u"modified", modified ? u"1" : u"0");
  SetLastElement(element);
  return element;
}

std::u16string CViewDataBuilder::GetXML() const {
  return m_pDocument.Xml();
}
