#include "devicedtm/family/transfer_steps.h"

#include <memory>

#include "dtmbase/user_dialog.h"

namespace family {
namespace {
constexpr char16_t kDialogTitle[] = u"Zodidivu RAD";
constexpr int kMessageExclamation = 0;
}  // namespace

void ReportProgress(CDTMBase& core, int percent) {
  core.SignalProgress(std::u16string(), static_cast<short>(percent), true);
}

void ReportOutcome(CDTMBase& core, bool success, const FailureTexts& failure, std::mutex& deviceLock) {
  // A success was stored with its data-set state already; only a failure is told.
  if (success || core.IsTerminated()) return;
  RunStep(core, [&] { core.SignalError(failure.errorMessage); });
  RunStep(core, [&] {
    CUserDialog dialog(core);
    deviceLock.unlock();
    // Taken back however the dialog ends: the caller's guard gives it up once more.
    const std::unique_ptr<std::mutex, void (*)(std::mutex*)> relock(&deviceLock,
                                                                    [](std::mutex* m) { m->lock(); });
    dialog.ShowDialog(kMessageExclamation, kDialogTitle, failure.userMessage);
  });
}

}  // namespace family
