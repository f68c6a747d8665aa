#include "devicedtm/family/transfer_steps.h"

#include "dtmbase/persistence/data_set_state.h"
#include "dtmbase/user_dialog.h"

namespace krn40 {
namespace {
constexpr char16_t kDialogTitle[] = u"Zodidivu RAD";
constexpr int kMessageExclamation = 0;
}  // namespace

void ReportProgress(CDTMBase& core, int percent) {
  core.SignalProgress(std::u16string(), static_cast<short>(percent), true);
}

void ReportOutcome(CDTMBase& core, bool success, const FailureTexts& failure) {
  if (success) {
    RunStep(core, [&] { core.SetDataSetState(kDataSetAllDataLoaded); });
    return;
  }
  RunStep(core, [&] { core.SignalError(failure.errorMessage); });
  RunStep(core, [&] {
    CUserDialog dialog(core);
    dialog.ShowDialog(kMessageExclamation, kDialogTitle, failure.userMessage);
  });
}

}  // namespace krn40
