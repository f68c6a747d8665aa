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

// The linked DTM other than `except` whose bus information holds `address`; -1 when none does.
long LinkedDtmHolding(ILinkedDTMList& list, int address, long except = -1);

// The master's own station address as the DTM keeps it (JQXADDRESS); nullopt when it keeps none.
std::optional<int> MasterAddress(IDTMBaseServices& services);

}  // namespace jqxgui
