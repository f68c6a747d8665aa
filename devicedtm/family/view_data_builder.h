// Builds the ViewData reply a device DTM sends its controls: one ControlData element per value with
// the attributes tag, value, [unit], enabled and modified, in that order.
#pragma once

#include <string>

#include "xml/dom.h"

class CViewDataBuilder {
 public:
  // Raises ComError{E_POINTER} when no document can be created: a builder without a document is
  // never handed out.
  CViewDataBuilder();
  CViewDataBuilder(const CViewDataBuilder&) = delete;
  CViewDataBuilder& operator=(const CViewDataBuilder&) = delete;

  // Appends one ControlData element; `unit` is written only when it is not empty.
  xml::Node AddControlData(const std::u16string& tag, const std::u16string& value, const std::u16string& unit,
                           bool enabled, bool modified);
  // The document's text, without an XML declaration; repeatable.
  std::u16string GetXML() const;

 private:
  void EnsureRoot();
  void SetLastElement(const xml::Node& element) { m_pLastElement = element; }

  xml::Document m_pDocument;
  xml::Node m_pLastElement;
  xml::Node m_pRoot;
};
