/*
 * Answers the controls' calls from plain data that a test sets up, and writes the calls that
 * matter to a log the test compares. Items live in a map that GetItem reads and SetItem fills. The
 * linked DTMs exist twice: the test edits the tree, Refresh copies it into the list, and
 * index-based calls work on that copy until the next Refresh. Flags and name sets make single
 * calls fail.
 */
#include "interfaceui/stand_in_dtm.h"

#include "com/text.h"
#include "xml/dom.h"

namespace interfaceui_test {

namespace {
// A channel that can tell its path and nothing else; the path is the name by which a control looks
// for its channel.
class Channel : public com::Object<fdt::IFdtChannel> {
 public:
  explicit Channel(std::u16string path) : path_(std::move(path)) {}
  HRESULT GetChannelPath(std::u16string* path) override {
    *path = path_;
    return S_OK;
  }
  HRESULT GetChannelParameters(std::u16string*) override { return E_NOTIMPL; }

 private:
  std::u16string path_;
};
}  // namespace

std::u16string BusInformation(const std::u16string& address) {
  return u"<BusInformation><MasterSlaveBus busAddress='" + address + u"'/></BusInformation>";
}

std::map<std::u16string, std::u16string> MasterSettings() {
  return {{u"SERIAL_PORT", u"4"},
          {u"INTERFACE", u"1"},
          {u"JQXADDRESS", u"2"},
          {u"SLOTTIME", u"3000"},
          {u"CONNECTTIME", u"30000"}};
}

HRESULT StandInDtm::GetItem(const std::u16string& name, com::Variant* value) {
  if (failingItems.contains(name)) {
    log.push_back(u"GetItem " + name + u" failed");
    return E_FAIL;
  }
  log.push_back(u"GetItem " + name);
  // An unknown name still returns S_OK and leaves the value as the caller passed it, unlike a name
  // in failingItems, which returns an error.
  const auto it = items.find(name);
  if (it != items.end()) *value = com::Variant::Bstr(it->second);
  return S_OK;
}

HRESULT StandInDtm::SetItem(const std::u16string& name, const com::Variant& value, VARIANT_BOOL* result) {
  log.push_back(u"SetItem " + name + (value.vt() == com::VT_EMPTY ? u"" : u"=" + value.ToText()));
  // An empty value marks a command such as CancelChanges: it is logged by name alone and must not
  // become a stored item.
  if (value.vt() != com::VT_EMPTY) items[name] = value.ToText();
  *result = VARIANT_TRUE;
  return S_OK;
}

HRESULT StandInDtm::LockDataSet(VARIANT_BOOL* granted) {
  *granted = VARIANT_TRUE;
  return S_OK;
}

HRESULT StandInDtm::UnlockDataSet(VARIANT_BOOL* result) {
  *result = VARIANT_TRUE;
  return S_OK;
}

HRESULT StandInDtm::RegisterActiveXControl(const std::u16string& name, const std::u16string& invokeId,
                                           fdt::IDtmActiveXControl* control, long, VARIANT_BOOL* result) {
  log.push_back(u"Register " + name + u" " + invokeId + (control ? u"" : u" without control"));
  *result = VARIANT_TRUE;
  return S_OK;
}

HRESULT StandInDtm::UnregisterActiveXControl(fdt::IDtmActiveXControl*) {
  log.push_back(u"Unregister");
  return S_OK;
}

HRESULT StandInDtm::CloseRequest(const std::u16string& invokeId) {
  log.push_back(u"CloseRequest " + invokeId);
  return S_OK;
}

HRESULT StandInDtm::GetChannels(std::vector<com::ComPtr<fdt::IFdtChannel>>* channels) {
  if (!offersChannel) return E_NOTIMPL;
  channels->push_back(com::ComPtr<fdt::IFdtChannel>(new Channel(channelName)));
  return S_OK;
}

HRESULT StandInDtm::Refresh(const std::u16string& channelPath, const std::u16string& protocolId) {
  log.push_back(u"Refresh " + channelPath + u" " + protocolId);
  // A copy, so later changes to the tree do not move the entries. The path and protocol are logged
  // but do not filter the list.
  linked = tree;
  return S_OK;
}

HRESULT StandInDtm::GetTag(long index, std::u16string* tag) {
  if (!Valid(index)) return E_INVALIDARG;
  *tag = linked[static_cast<std::size_t>(index)].tag;
  return S_OK;
}

HRESULT StandInDtm::GetName(long index, std::u16string* name) {
  if (!Valid(index)) return E_INVALIDARG;
  *name = linked[static_cast<std::size_t>(index)].name;
  return S_OK;
}

HRESULT StandInDtm::GetBusInformation(long index, std::u16string* busInformation) {
  if (!Valid(index)) return E_INVALIDARG;
  const LinkedDtm& entry = linked[static_cast<std::size_t>(index)];
  if ((losesBusInformation && busInformationWritten) || unreadableTags.contains(entry.tag)) return E_FAIL;
  *busInformation = entry.busInformation;
  return S_OK;
}

HRESULT StandInDtm::SetBusInformation(long index, const std::u16string& busInformation) {
  // Logged before the checks, so a refused or out-of-range write also appears in the log.
  log.push_back(u"SetBusInformation " + com::FormatDecimal(index) + u" " + busInformation);
  if (!Valid(index) || refusesBusInformation) return E_FAIL;
  busInformationWritten = true;
  LinkedDtm& entry = linked[static_cast<std::size_t>(index)];
  entry.busInformation = reportedAddress.empty() ? busInformation : BusInformation(reportedAddress);
  // The tree is searched by tag and name, not by index, because it may have changed since Refresh.
  // With AI9 inserted before TT101, entry 0 of the list is still TT101 while entry 0 of the tree
  // is AI9.
  for (LinkedDtm& dtm : tree)
    if (dtm.tag == entry.tag && dtm.name == entry.name) dtm.busInformation = entry.busInformation;
  return S_OK;
}

HRESULT StandInDtm::GetCount(long* count) {
  *count = static_cast<long>(linked.size());
  return S_OK;
}

}  // namespace interfaceui_test
