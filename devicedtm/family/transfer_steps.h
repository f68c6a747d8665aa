// What the whole-set upload and download of every device DTM share: the steps around their body
// that must all run whatever one of them raises, the progress report, and the report of the outcome
// to the frame and the user.
#pragma once

#include <mutex>
#include <string>
#include <utility>

#include "devicedtm/family/command_guard.h"
#include "dtmbase/dtm_base.h"

namespace family {

// The frame must always receive the finished notice and both locks must always be given back, so
// each step around the body runs on its own: what it raises is logged and the next step follows.
// A step that finds the DTM released by the frame meanwhile is skipped without a log entry.
template <class Step>
void RunStep(CDTMBase& core, Step&& step) {
  RunGuarded(core, KRN_HERE, std::forward<Step>(step));
}

// A percentage with the empty title, shown.
void ReportProgress(CDTMBase& core, int percent);

struct FailureTexts {
  const char16_t* errorMessage;  // to the frame's error-message callback
  const char16_t* userMessage;   // to the user, in the exclamation dialog
};

// Success reports nothing here: the transfer's store set the data-set state with the values, under
// the data set's hold. Failure sends the error message to the frame and then shows the user message
// and waits until the user closes it. Each call is a step of its own.
// Once the frame has let the DTM go nobody is left to see a failure: neither is sent.
// The caller holds `deviceLock`, its library's DeviceAccessLock: the dialog gives it up while it
// waits for the user, so that no other instance of the library waits on the dialog, and takes it
// back when it closes.
void ReportOutcome(CDTMBase& core, bool success, const FailureTexts& failure, std::mutex& deviceLock);

}  // namespace family
