/*
 * Looks up a reference for each UTF-16 unit in turn and copies the unit unchanged when the lookup
 * gives null. Both halves of a surrogate pair therefore pass through in order, and inserted
 * references are not scanned again.
 */
#include "xml/dom.h"

namespace xml {

namespace {

const char16_t* AttributeReference(char16_t c) {
  switch (c) {
    case u'&':
      return u"&amp;";
    case u'<':
      return u"&lt;";
    case u'>':
      return u"&gt;";
    case u'\'':
      return u"&apos;";
    case u'"':
      return u"&quot;";
    case u'\n':
      return u"&#10;";
    case u'\r':
      return u"&#13;";
    case u'\t':
      return u"&#9;";
    default:
      return nullptr;
  }
}

}  // namespace

std::u16string EscapeAttribute(const std::u16string& value) {
  std::u16string out;
  out.reserve(value.size());
  for (char16_t c : value) {
    if (const char16_t* reference = AttributeReference(c))
      out += reference;
    else
      out += c;
  }
  return out;
}

}  // namespace xml
