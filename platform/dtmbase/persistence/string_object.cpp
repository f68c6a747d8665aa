#include "dtmbase/persistence/string_object.h"

#include "xml/dom.h"

namespace {

// A stored value may be wrapped as <StringObject>value</StringObject>; anything else is the value.
std::u16string UnwrapStoredValue(const std::u16string& text) {
  // A text without '<' holds no element, so it cannot be such a document. Most stored values are
  // short hex texts, and a project loads thousands of them: they skip the parser.
  if (text.find(u'<') == std::u16string::npos) return text;
  try {
    xml::Document document;
    if (document.LoadXml(text)) {
      if (xml::Node element = document.SelectSingleNode(u"//StringObject")) return element.Text();
    }
  } catch (...) {
    // No DOM to look with: the text is taken as it is, as for any text that is not XML.
  }
  return text;
}

}  // namespace

void CStringObject::SetValue(const std::optional<std::u16string>& value) {
  const std::u16string& text = value ? *value : std::u16string();
  std::lock_guard lock(mutex_);
  if (text == value_) return;
  value_ = text;
  dirty_ = true;
}

std::u16string CStringObject::GetValue() const {
  std::lock_guard lock(mutex_);
  return value_;
}

void CStringObject::LoadFromString(const std::u16string& text) {
  std::u16string value = UnwrapStoredValue(text);
  std::lock_guard lock(mutex_);
  value_ = std::move(value);
  dirty_ = false;
}

bool CStringObject::IsDirty() const {
  std::lock_guard lock(mutex_);
  return dirty_;
}

void CStringObject::ClearDirty() {
  std::lock_guard lock(mutex_);
  dirty_ = false;
}

void CStringObject::ClearDirtyIfSaved(const std::u16string& saved) {
  std::lock_guard lock(mutex_);
  if (value_ == saved) dirty_ = false;
}
