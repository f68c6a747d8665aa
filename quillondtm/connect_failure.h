// Why the driver server could not reach the Quillon interface, told where the user looks: in the log
// and as the DTM's error message to the frame. The DTM stores every interface name as typed, the
// empty one too; that one reaches no interface, and a refused connect alone would not say so.
#pragma once

#include <string>

#include "quillondtm/driver/quillon_communication.h"

class CDTMBase;

namespace quillon {

// After a failed connect or live list with these texts: names the empty interface name, when it is
// the one the attempt used. `attempt` says what failed ("The connect to bus address 5"). Never
// raises.
void ExplainFailedConnect(CDTMBase& dtm, const ConnectionTexts& texts,
                          const std::u16string& attempt) noexcept;

}  // namespace quillon
