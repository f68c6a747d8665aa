/*
 * Reports a failed connect to the log and the frame, but only when the interface name is empty;
 * any other failure passes without a word.
 */
#include "quillondtm/connect_failure.h"

#include "dtmbase/dtm_base.h"
#include "dtmbase/logger.h"

namespace quillon {

void ExplainFailedConnect(CDTMBase& dtm, const ConnectionTexts& texts,
                          const std::u16string& attempt) noexcept {
  if (!texts.interfaceName.empty()) return;
  // Building the text can raise too, and an exception leaving a noexcept function would end the
  // process.
  try {
    const std::u16string text = attempt +
                                u" failed: the interface name (Nome Bluetooth) is empty. Enter the "
                                u"interface's Bluetooth name under Configuration and press Configure.";
    dtm.Log(LOG_LEVEL_ERROR, text);
    dtm.SignalError(text);
  } catch (...) {
    // The failure itself still reaches the child.
  }
}

}  // namespace quillon
