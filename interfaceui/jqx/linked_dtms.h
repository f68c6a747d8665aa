// The DTMs the project links below the JQX interface DTM's PROFIBUS channel, and who among them and
// the master holds a station address: what the views look at before they give an address away.
#pragma once

#include <optional>
#include <string>

#include "com/object.h"
#include "dtmbase/services.h"
#include "ui/dtmui/linked_dtm_list.h"

namespace jqxgui {

struct LinkedDtms {
  com::ComPtr<ILinkedDTMList> list;  // held once the DTM offers it, even when the search stops later
  long count = -1;                   // -1: the search stopped before the list was refreshed
};

// Finds the channel "Profibus Channel" and refreshes the DTM's list of the DTMs below it.
LinkedDtms FindLinkedDtms(const com::ComPtr<IDTMBaseServices>& services);

// The linked DTM's tag, or its name when it has none.
std::u16string LinkedDtmName(ILinkedDTMList& list, long index);

// Who among the linked DTMs holds a station address, as far as their bus information tells.
struct AddressHolder {
  long index = -1;      // the DTM that holds it, or whose address could not be read; -1: none
  bool unread = false;  // `index` names a DTM whose bus information could not be read
};

// The linked DTM other than `except` that holds `address`. A DTM whose bus information cannot be read
// may hold it: the first such one is answered as unread unless another is known to hold it.
AddressHolder LinkedDtmHolding(ILinkedDTMList& list, int address, long except = -1);

// The master's own station address as the DTM keeps it (JQXADDRESS), nullopt when it keeps none;
// false when the DTM could not be asked.
bool ReadMasterAddress(IDTMBaseServices& services, std::optional<int>* address);

// A station address as a DTM writes it (leading zeros or blanks name the same station); nullopt
// when the text names none of 0 to 125.
std::optional<int> StationAddress(const std::u16string& text);

}  // namespace jqxgui
