// QuillonDTM's settings: their repository entries under one lock, export and import through the
// parameter document, and the named item NOMEBLUETOOTH.
#include "com/errors.h"
#include "com/text.h"
#include "dtmbase/documents/parameter_document.h"
#include "dtmbase/logger.h"
#include "dtmbase/persistence/persistence_manager.h"
#include "quillondtm/child_addresses.h"
#include "quillondtm/dtm_core_impl.h"
#include "quillondtm/exported_settings.h"
#include "quillondtm/setting_checks.h"

namespace quillon {

namespace {
// The base library's code for a named item the DTM does not know.
constexpr std::uint16_t kUnknownItem = 524;
}  // namespace

std::u16string CDTMCoreImpl::ReadSetting(std::size_t row) const {
  std::lock_guard lock(m_settingsLock);
  const com::Variant value = const_cast<CDTMCoreImpl*>(this)->GetPersistenceManager().Repository().GetValue(
      std::u16string(kSettings[row].key));
  return value.bstr().value_or(u"");
}

void CDTMCoreImpl::WriteSettingLocked(std::size_t row, const std::u16string& value) {
  GetPersistenceManager().GetRepository().SetValue(std::u16string(kSettings[row].key),
                                                   com::Variant::Bstr(value));
}

ConnectionTexts CDTMCoreImpl::ConnectionTextsFor(const std::u16string& address) const {
  std::lock_guard lock(m_settingsLock);
  return {ReadSetting(kSerialPort), address,
          ReadSetting(kInterface),  ReadSetting(kQuillonAdd),
          ReadSetting(kSlotTime),   ReadSetting(kConnectTime)};
}

void CDTMCoreImpl::Callback_GetParameters(CDTMParameterDocumentImpl& document) {
  for (const std::size_t row : kExported)
    AddExportedVariable(document, std::u16string(kSettings[row].exportedName), ReadSetting(row));
}

bool CDTMCoreImpl::Callback_SetParameters(CDTMParameterDocumentImpl& document) {
  // Every variable is read before any is taken over: a malformed document changes nothing.
  std::array<std::optional<std::u16string>, kExported.size()> values;
  for (std::size_t i = 0; i < kExported.size(); ++i)
    values[i] = ReadExportedVariable(document, std::u16string(kSettings[kExported[i]].exportedName));
  // And a value no interface takes, or a master address a child holds, refuses the whole import:
  // stored, it would make every later connect fail. Checked and taken under the children's lock, so
  // no child takes the address between.
  std::lock_guard children(m_childAddressesLock);
  std::u16string refusals;
  for (std::size_t i = 0; i < kExported.size(); ++i) {
    if (!values[i]) continue;
    std::u16string refusal = SettingRefusal(kExported[i], *values[i]);
    if (refusal.empty() && kExported[i] == kQuillonAdd && *values[i] != ReadSetting(kQuillonAdd)) {
      const CChildAddresses held(*this, KnownChildren(), std::nullopt);
      if (const std::u16string holder = held.Refusal({}, *values[i]); !holder.empty())
        refusal = u"QuillonAdd " + com::Quoted(*values[i]) + u": " + holder;
    }
    if (!refusal.empty()) refusals += (refusals.empty() ? u"" : u" ") + refusal;
  }
  if (!refusals.empty()) {
    Log(LOG_LEVEL_WARNING, u"Parameter import refused", refusals);
    throw ComError{E_INVALIDARG, refusals, {}, std::u16string(kLibraryName)};
  }
  {
    std::lock_guard lock(m_settingsLock);
    for (std::size_t i = 0; i < kExported.size(); ++i)
      if (values[i]) WriteSettingLocked(kExported[i], *values[i]);
  }
  // A document without a tag leaves the tag as it is, as it leaves every variable it lacks.
  if (const auto tag = document.FindTag()) m_oDeviceTag.SetValue(*tag);
  return true;
}

void CDTMCoreImpl::Callback_GetItem(const std::u16string& name, com::Variant& value) {
  if (name == kNomeBluetooth) value = com::Variant::Bstr(ReadSetting(kInterface));
}

bool CDTMCoreImpl::Callback_SetItem(const std::u16string& name, const com::Variant& value) {
  if (name != kNomeBluetooth) throw CBaseException(kUnknownItem, {}, KRN_HERE);
  if (!value.IsBstr()) THROW_BASE_EXCEPTION(ERR_INVALID_XML, u"NOMEBLUETOOTH takes a text");
  const std::u16string text = value.bstr().value_or(u"");
  std::lock_guard lock(m_settingsLock);
  m_dtmVariables[kInterface].SetValue(text);
  WriteSettingLocked(kInterface, text);
  return true;  // the value is stored
}

}  // namespace quillon
