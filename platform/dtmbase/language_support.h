// The library's language support, one per library in the process: the current language and the
// translations of the localization document loaded for it.
#pragma once

#include <map>
#include <mutex>
#include <string>

class CLanguageSupportImpl {
 public:
  static CLanguageSupportImpl& Instance();

  // "" until a language was set.
  std::u16string CurrentLanguage() const;
  // Finds //language[@lcid=lang]/@code in the localization document and takes the text of every
  // string/locale[@code=code] as the translation of string/@key; append false drops the translations
  // held before. The language becomes current. A document that is not XML or has no such language
  // raises CBaseException and changes nothing.
  void SetLanguageFromString(const std::u16string& localization, const std::u16string& language, bool append);
  // The translation of `key`; the key itself when there is none.
  std::u16string Translate(const std::u16string& key) const;

  void ResetForTests();

 private:
  CLanguageSupportImpl() = default;
  mutable std::mutex mutex_;
  std::u16string language_;
  std::map<std::u16string, std::u16string> translations_;
};
