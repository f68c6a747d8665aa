/*
 * Keeps one table of translated texts, with the language they belong to, behind a single mutex.
 * Loading maps the requested language to a code in the localization document, gathers the texts
 * marked with that code, and only then installs both. Lookups take the same mutex, so they see the
 * state before or after a load, not a half-filled one.
 */
#include "dtmbase/language_support.h"

#include "com/errors.h"
#include "xml/dom.h"

CLanguageSupportImpl& CLanguageSupportImpl::Instance() {
  static CLanguageSupportImpl support;
  return support;
}

std::u16string CLanguageSupportImpl::CurrentLanguage() const {
  std::lock_guard lock(mutex_);
  return language_;
}

void CLanguageSupportImpl::SetLanguageFromString(const std::u16string& localization,
                                                 const std::u16string& language, bool append) {
  xml::Document document;
  if (!document.LoadXml(localization))
    THROW_BASE_EXCEPTION(ERR_INVALID_XML, u"The localization document is not XML");
  std::u16string code;
  for (const xml::Node& entry : document.SelectNodes(u"//language")) {
    if (entry.GetAttribute(u"lcid") == language) {
      code = entry.GetAttribute(u"code").value_or(u"");
      break;
    }
  }
  // An unlisted language and a listed one without a code both end here, before any member has
  // changed.
  if (code.empty())
    THROW_BASE_EXCEPTION(ERR_MISSING_ATTRIBUTE,
                         u"Language " + language + u" is not in the localization document");

  // Gathered without the lock, so readers wait only for the short merge below.
  std::map<std::u16string, std::u16string> found;
  for (const xml::Node& text : document.SelectNodes(u"//string")) {
    const auto key = text.GetAttribute(u"key");
    if (!key) continue;
    for (const xml::Node& locale : text.ChildElements())
      if (locale.LocalName() == u"locale" && locale.GetAttribute(u"code") == code)
        found[*key] = locale.Text();
  }
  std::lock_guard lock(mutex_);
  // When appending, a key held already takes the new text and the other keys stay.
  if (!append) translations_.clear();
  for (auto& [key, value] : found) translations_[key] = value;
  language_ = language;
}

std::u16string CLanguageSupportImpl::Translate(const std::u16string& key) const {
  std::lock_guard lock(mutex_);
  const auto it = translations_.find(key);
  return it == translations_.end() ? key : it->second;
}

void CLanguageSupportImpl::ResetForTests() {
  std::lock_guard lock(mutex_);
  language_.clear();
  translations_.clear();
}
