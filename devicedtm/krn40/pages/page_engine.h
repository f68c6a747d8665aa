// The one engine that runs every page row: the connection test, the block selection, one guarded
// device access per parameter in row order, and for a read page the ViewData reply.
#pragma once

#include <string>

#include "devicedtm/krn40/page_dispatch.h"
#include "devicedtm/krn40/pages/page_rows.h"
#include "dtmbase/dpv1/profibus_pa_utilities.h"

namespace krn40::pages {

// Reads the page's parameters and answers them. The reply changes only when the page completes:
// then the code (read code x 100) and the document are set together. A device that is not
// connected, or a failure outside the single reads, leaves the reply as it was. A failed read only
// empties its own element.
void RunRead(const ReadPage& page, CProfibusPAUtilities& device, Attributes attributes, PageReply& reply);

// Writes the page's attribute texts in row order; a failed write is logged as an error under `tag`
// and the next one still runs. Never touches a reply.
void RunWrite(const WritePage& page, CProfibusPAUtilities& device, Attributes attributes,
              const std::u16string& tag);

}  // namespace krn40::pages
