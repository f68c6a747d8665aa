/*
 * Lists the DTMs linked below the PROFIBUS channel and gives the selected one a new station
 * address. A look-up refreshes the DTM's own list, and the rows copy its tags, names and addresses
 * in the same order, so a row number doubles as the index into linked_. Because that list can
 * change behind the rows, a change first compares the row with the live entry, then checks the
 * address against the master and the other linked DTMs, and only then writes it and reads it back.
 * list_ has to be set by OnInitDialog before rows are filled.
 */
#include "com/text.h"
#include "interfaceui/jqx/linked_dtms.h"
#include "interfaceui/jqx/station_address.h"
#include "interfaceui/jqx/views.h"
#include "xml/dom.h"

namespace jqxgui {

namespace {
// Header texts whose trailing blanks set the column widths.
const std::u16string kColumns[] = {u"Tag" + std::u16string(35, u' '), u"Name" + std::u16string(34, u' '),
                                   u"Address" + std::u16string(10, u' ')};
constexpr std::uint32_t kFullRowSelectRegional = 0x220;

// Why a bus-information text has no address to change; empty when it holds one.
std::u16string WhyNoBusAddress(const std::u16string& busInformation) {
  // The words returned finish the status sentence "the bus information of ...". An attribute that
  // is present but empty counts as no address here, although WriteBusAddress would fill it in.
  xml::Document doc;
  if (!doc.LoadXml(busInformation)) return u"is not XML";
  const xml::Node address = doc.SelectSingleNode(u"//@busAddress");
  return address && !address.Text().empty() ? std::u16string() : u"holds no address";
}
}  // namespace

// Text that does not load and text without the attribute both give an empty string;
// WhyNoBusAddress tells the two apart.
std::u16string CJQXChangeAddDTM::ReadBusAddress(const std::u16string& busInformation) {
  xml::Document doc;
  if (!doc.LoadXml(busInformation)) return {};
  const xml::Node address = doc.SelectSingleNode(u"//@busAddress");
  return address ? address.Text() : std::u16string();
}

std::u16string CJQXChangeAddDTM::WriteBusAddress(const std::u16string& busInformation,
                                                 const std::u16string& address) {
  xml::Document doc;
  if (!doc.LoadXml(busInformation)) return busInformation;
  xml::Node node = doc.SelectSingleNode(u"//@busAddress");
  // Without the attribute there is nothing to replace: the text goes back as it came.
  if (!node) return busInformation;
  node.SetText(address);
  return doc.Xml();
}

bool CJQXChangeAddDTM::OnInitDialog() {
  CApplicationViewCore::OnInitDialog();
  list_ = Item<ui::ListView>(kDtmList);
  list_->SetExtendedStyle(kFullRowSelectRegional);
  // The blanks are measured too: "Tag" is sized as 38 characters and "Address" as 17, each with 15
  // added.
  for (int i = 0; i < 3; ++i)
    list_->InsertColumn(i, kColumns[i], ui::ListView::StringWidth(kColumns[i]) + 15);
  SetScrollExtent(Bounds().width, Bounds().height);
  return true;
}

void CJQXChangeAddDTM::OnServices() {
  const long count = FindLinkedDtms();
  // A count of -1 can come with no list at all, and FillRows uses linked_ unchecked.
  if (count > 0) FillRows(count);
}

long CJQXChangeAddDTM::FindLinkedDtms() {
  LinkedDtms found = jqxgui::FindLinkedDtms(services_);
  // A search that finds no list keeps the earlier one, so linked_ can be set while the count is
  // -1.
  if (found.list) linked_ = found.list;
  return found.count;
}

void CJQXChangeAddDTM::FillRows(long count) {
  for (long i = 0; i < count; ++i) {
    std::u16string tag, name, busInformation;
    linked_->GetTag(i, &tag);
    linked_->GetName(i, &name);
    linked_->GetBusInformation(i, &busInformation);
    const int row = list_->InsertItem(static_cast<int>(i), tag);
    list_->SetItemText(row, 1, name);
    list_->SetItemText(row, 2, ReadBusAddress(busInformation));
  }
}

void CJQXChangeAddDTM::OnButton(int controlId) {
  // "Configure" (211) has no handler.
  if (controlId == kRefreshButton) OnRefresh();
  if (controlId == kChangeDtmAddressButton) OnChangeDtmAddress();
}

bool CJQXChangeAddDTM::OnNotify(int controlId, int code) {
  if (controlId != kDtmList || code != ui::kLvnItemChanged) return false;
  OnItemChanged();
  return true;
}

void CJQXChangeAddDTM::OnRefresh() {
  ui::Widget* button = Item(kRefreshButton);
  button->SetEnabled(false);
  Refill();
  button->SetEnabled(true);
}

void CJQXChangeAddDTM::Refill() {
  const long count = FindLinkedDtms();
  // Zero empties the rows, as no DTM is linked now; -1 means the search stopped early, and the old
  // rows stay.
  if (count >= 0) {
    list_->DeleteAllItems();
    FillRows(count);
  }
}

// An index the list no longer answers for counts as Moved, and so does a changed text: a row
// showing address 5 whose DTM now reports 7 is Moved. Unread is answered only once tag and name
// match.
CJQXChangeAddDTM::Entry CJQXChangeAddDTM::ReadEntry(int row, std::u16string* busInformation) const {
  std::u16string tag, name;
  if (FAILED(linked_->GetTag(row, &tag)) || FAILED(linked_->GetName(row, &name)) ||
      tag != list_->ItemText(row, 0) || name != list_->ItemText(row, 1))
    return Entry::Moved;
  if (FAILED(linked_->GetBusInformation(row, busInformation))) return Entry::Unread;
  return ReadBusAddress(*busInformation) == list_->ItemText(row, 2) ? Entry::Shown : Entry::Moved;
}

void CJQXChangeAddDTM::OnChangeDtmAddress() {
  SetItemText(kStatusEdit, u"Writing...");
  const std::u16string address = com::Trim(ItemText(kNewDtmAddressEdit));
  // After trimming, " 12 " passes as 12, while "012", "+12" and "126" are refused.
  const auto number = PlainStationAddress(address);
  if (!number) {
    SetItemText(kStatusEdit, u"Address must be 0 to 125!");
    return;
  }
  const int row = list_->Selected();
  if (row < 0 || !linked_) {
    SetItemText(kStatusEdit, u"Select a DTM first!");
    return;
  }
  std::u16string busInformation;
  const Entry entry = ReadEntry(row, &busInformation);
  if (entry == Entry::Unread) {
    SetItemText(kStatusEdit, u"Fail to read!");
    return;
  }
  // The list is the DTM's and is rebuilt by every look-up (another view's, another control's): the
  // row's entry may now be another DTM, which must not get the address meant for the one shown.
  if (entry == Entry::Moved) {
    Refill();
    SetItemText(kStatusEdit, u"Not changed: the DTMs below the channel changed, select again!");
    return;
  }
  // Without an address in it there is nothing to replace: the DTM's text is not sent back.
  if (const std::u16string why = WhyNoBusAddress(busInformation); !why.empty()) {
    SetItemText(kStatusEdit,
                u"Not changed: the bus information of " + LinkedDtmName(*linked_, row) + u" " + why + u"!");
    return;
  }
  // Two stations at one address on one line would both stop answering, the master among them.
  std::optional<int> master;
  if (services_ && !ReadMasterAddress(*services_, &master)) {
    SetItemText(kStatusEdit, u"Not changed: the master's address (JQXADDRESS) could not be read!");
    return;
  }
  // When the DTM keeps no master address, master is empty and equals no number.
  if (master == *number) {
    SetItemText(kStatusEdit, u"Not changed: the master (JQXADDRESS) has address " + address + u"!");
    return;
  }
  // The selected row is left out, so entering its present address again is no conflict.
  if (const AddressHolder holder = LinkedDtmHolding(*linked_, *number, row); holder.index >= 0) {
    const std::u16string name = LinkedDtmName(*linked_, holder.index);
    SetItemText(kStatusEdit, holder.unread ? u"Not changed: the address of " + name + u" could not be read!"
                                           : u"Not changed: " + name + u" has address " + address + u"!");
    return;
  }
  if (FAILED(linked_->SetBusInformation(row, WriteBusAddress(busInformation, address)))) {
    SetItemText(kStatusEdit, u"Fail to write!");
    return;
  }
  busInformation.clear();
  const bool readBack = SUCCEEDED(linked_->GetBusInformation(row, &busInformation));
  const std::u16string reported = readBack ? ReadBusAddress(busInformation) : u"";
  if (reported.empty()) {
    SetItemText(kStatusEdit, u"Written, but the address could not be read back!");
    return;
  }
  // The row takes what the DTM reports, even when it differs from the typed address: ReadEntry
  // compares against this text, and any other would make the next change look Moved.
  list_->SetItemText(row, 2, reported);
  SetItemText(kStatusEdit,
              reported == address ? u"Success!" : u"Written, but the DTM reports address " + reported + u"!");
}

void CJQXChangeAddDTM::OnItemChanged() {
  const int row = list_->Selected();
  SetItemText(kNewDtmAddressEdit, row < 0 ? std::u16string() : list_->ItemText(row, 2));
}

}  // namespace jqxgui
