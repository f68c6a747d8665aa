/*
 * Holds four bus fields as text and turns them into XML and back. Reading goes through
 * ParseFields, which builds a separate set of fields, so a failure leaves the object as it was.
 * The mutex of the base class guards both the fields and the dirty flag, and each change updates
 * the two under one lock. Loading a stored text clears the flag, while setting an address or
 * importing from another object raises it when something differs.
 */
#include "dtmbase/persistence/bus_information.h"

#include "com/errors.h"
#include "com/text.h"
#include "xml/dom.h"

namespace {

constexpr char16_t kPath[] = u"//BusInformation/MasterSlaveBus/@";

// An optional attribute that is absent gives "", the same as one that is present but empty; only a
// required one raises.
std::u16string Attribute(const xml::Document& document, const std::u16string& name, bool required) {
  xml::Node node = document.SelectSingleNode(kPath + name);
  if (!node && required) THROW_BASE_EXCEPTION(ERR_INVALID_XPATH, u"BusInformation without " + name);
  return node ? node.Text() : std::u16string();
}

}  // namespace

bool CBusInformation::IsDirty() const {
  std::lock_guard lock(mutex_);
  return dirty_;
}

void CBusInformation::ClearDirty() {
  std::lock_guard lock(mutex_);
  dirty_ = false;
}

void CMasterSlaveBusInfo::SetBusAddress(std::uint8_t address) {
  std::u16string text = com::FormatDecimal(address);
  std::lock_guard lock(mutex_);
  // Compared as text, so an address spelled differently but equal in number is replaced and counts
  // as a change.
  if (fields_.busAddress == text) return;
  fields_.busAddress = std::move(text);
  MarkDirtyLocked();
}

std::uint8_t CMasterSlaveBusInfo::GetBusAddress() const {
  // Works on a copy taken under the lock, so the checks and the raising of errors run without it.
  const std::u16string text = GetBusAddressText();
  if (text.empty()) THROW_BASE_EXCEPTION(ERR_MISSING_ATTRIBUTE, u"The bus address is empty");
  // Plain decimal only: no sign, no blanks, at most three digits.
  bool digits = text.size() <= 3;
  // "007" passes and gives 7; "+7" fails on the sign, "0255" on its length and "256" on the range.
  for (char16_t c : text) digits = digits && c >= u'0' && c <= u'9';
  const auto value = digits ? com::ParseDecimalStrict(text, 0, 255) : std::nullopt;
  if (!value)
    THROW_BASE_EXCEPTION(ERR_INVALID_XML, u"The bus address '" + text + u"' is not a number from 0 to 255");
  return static_cast<std::uint8_t>(*value);
}

std::u16string CMasterSlaveBusInfo::GetBusAddressText() const {
  std::lock_guard lock(mutex_);
  return fields_.busAddress;
}

std::u16string CMasterSlaveBusInfo::GetBusMasterConfigurationPart() const {
  std::lock_guard lock(mutex_);
  return fields_.busMasterConfigurationPart;
}

std::u16string CMasterSlaveBusInfo::GetReadAccess() const {
  std::lock_guard lock(mutex_);
  return fields_.readAccess;
}

std::u16string CMasterSlaveBusInfo::GetWriteAccess() const {
  std::lock_guard lock(mutex_);
  return fields_.writeAccess;
}

CMasterSlaveBusInfo::Fields CMasterSlaveBusInfo::ParseFields(const std::u16string& text) {
  xml::Document document;
  xml::ParseError error;
  if (!document.LoadXml(text, &error)) {
    THROW_BASE_EXCEPTION(ERR_INVALID_XML, u"Bus information is not XML: " + error.description);
  }
  Fields fields;
  // Without the element the fields stay empty and nothing is raised, so a parameter document
  // lacking bus information still loads.
  if (document.SelectSingleNode(u"//BusInformation")) {
    fields.busAddress = Attribute(document, u"busAddress", true);
    fields.busMasterConfigurationPart = Attribute(document, u"busMasterConfigurationPart", true);
    fields.readAccess = Attribute(document, u"fdt:readAccess", false);
    fields.writeAccess = Attribute(document, u"fdt:writeAccess", false);
  }
  return fields;
}

void CMasterSlaveBusInfo::Parse(const std::u16string& text) {
  // Parsed before the lock is taken: when it raises, the fields and the flag are untouched.
  Fields fields = ParseFields(text);
  std::lock_guard lock(mutex_);
  fields_ = std::move(fields);
  ClearDirtyLocked();
}

void CMasterSlaveBusInfo::TakeFrom(const CMasterSlaveBusInfo& other) {
  if (&other == this) return;
  Fields fields;
  {
    // The other object's lock is released before this one's is taken, so two objects importing
    // from each other cannot deadlock.
    std::lock_guard lock(other.mutex_);
    fields = other.fields_;
  }
  std::lock_guard lock(mutex_);
  if (fields_ == fields) return;
  fields_ = std::move(fields);
  MarkDirtyLocked();
}

void CMasterSlaveBusInfo::CheckStoredText(const std::u16string& text) const {
  // Only the raising matters here; the parsed fields are discarded.
  ParseFields(text);
}

void CMasterSlaveBusInfo::ClearDirtyIfSaved(const std::u16string& saved) {
  std::lock_guard lock(mutex_);
  // The saved text must equal this class's own output character for character. SaveToString would
  // lock the mutex a second time, hence the Locked form.
  if (SaveToStringLocked() == saved) ClearDirtyLocked();
}

std::u16string CMasterSlaveBusInfo::SaveToString() const {
  std::lock_guard lock(mutex_);
  return SaveToStringLocked();
}

std::u16string CMasterSlaveBusInfo::SaveToStringLocked() const {
  std::u16string text =
      u"<BusInformation xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
      u">\n"
      u"<MasterSlaveBus ";
  // Both required attributes are written even when empty, because ParseFields refuses a text
  // without them.
  text += u"busAddress='" + xml::EscapeAttribute(fields_.busAddress) + u"' ";
  text += u"busMasterConfigurationPart='" + xml::EscapeAttribute(fields_.busMasterConfigurationPart) + u"' ";
  // Left out when empty; reading the text back gives "" again, so nothing is lost.
  if (!fields_.readAccess.empty())
    text += u"fdt:readAccess='" + xml::EscapeAttribute(fields_.readAccess) + u"' ";
  if (!fields_.writeAccess.empty())
    text += u"fdt:writeAccess='" + xml::EscapeAttribute(fields_.writeAccess) + u"' ";
  text += u"/>\n</BusInformation>";
  return text;
}
