// The code-to-page step of the KHX70 dispatchers: the core holds DeviceAccessLock and hands on the
// reply; here the command's code finds its page row and the shared engine runs it on the side's PA
// utilities. Pages are data (read_pages.h, write_pages.h).
#pragma once

#include <string>

#include "devicedtm/krn40/shared/command_request.h"
#include "devicedtm/krn40/shared/page_engine.h"
#include "dtmbase/dpv1/profibus_pa_utilities.h"

namespace khx70 {

// Runs the read page of request.m_nCode; a code without a page (5, 12 and every code outside 1..37)
// leaves the reply (0, ""). Read 35 chooses its one parameter by Attribute1 and Attribute2.
void RunReadPage(CProfibusPAUtilities& device, const UIRequest& request, krn40::PageReply& reply);
// Runs the write page of request.m_nCode with the request's attribute texts; a code without a page
// writes nothing. Failed writes are logged under `tag`.
void RunWritePage(CProfibusPAUtilities& device, const UIRequest& request, const std::u16string& tag);

}  // namespace khx70
