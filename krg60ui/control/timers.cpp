// The start-up timer, the re-read two seconds after a write, and the observe polling.
#include "com/text.h"
#include "krg60ui/control/user_cntrl.h"

namespace krg60ui {

void UserCntrl::OnTimerInit() {
  TimerNamed(u"TimerInit").SetTimerEnabled(false);
  // The identification page comes first only for a user who has opened nothing yet: the page a
  // user opened stays the one Write writes.
  if (navigations_ == 0) pageName = u"Identification";
  // Without a link the reads wait for Init.
  if (!uiServices_) {
    startUpDue_ = true;
    return;
  }
  SendStartUpReads();
}

void UserCntrl::SendStartUpReads() {
  startUpDue_ = false;
  readCode = u"90";
  lastRequest = krg60ui::DocXML(NoneAttributes());
  AskState({});
  readCode = u"1";
  lastRequest = krg60ui::DocXML(NoneAttributes());
  SendRead(readCode);
  if (connectionState == u"Connected") statusBar_->SetPanelText(4, kReading);
}

int UserCntrl::ReadCodeOfPageShown() {
  static const char16_t* const kAITabs[] = {u"AI Basic Settings", u"AI Alarm/Warning", u"AI Fail Safe",
                                            u"AI Simulate", u"AI Mode Block"};
  static const char16_t* const kAOTabs[] = {
      u"AO Basic Settings", u"AO Mode Block - Man", u"AO Fail Safe",          u"AO Return from TRD",
      u"AO Simulate",       u"AO Mode Block - SP",  u"AO Mode Block - Remote"};
  static const int kLCDCodes[] = {35, 36, 37, 38, 45, 46, 47, 48, 49, 50};
  if (pageName == u"Identification") return 1;
  if (pageName == u"Factory") return 44;
  if (const int input = AnalogInputNumber(pageName)) {
    blockInstance = com::FormatDecimal(input);
    for (int i = 0; i < 5; ++i)
      if (tabName == kAITabs[i]) return 3 + i;
    return 0;
  }
  if (const int output = AnalogOutputNumber(pageName)) {
    blockInstance = com::FormatDecimal(10 + output);
    for (int i = 0; i < 7; ++i)
      if (tabName == kAOTabs[i]) return 8 + i;
    return 0;
  }
  if (pageName == u"Transducer") {
    for (int n = 1; n <= 10; ++n)
      if (tabName == u"Trd " + com::FormatDecimal(n)) return 14 + n;
    return 0;
  }
  if (pageName == u"LCD") {
    for (int n = 1; n <= 10; ++n)
      if (tabName == u"Monit" + com::FormatDecimal(n)) return kLCDCodes[n - 1];
    if (tabName == u"Switch") return 39;
    if (tabName == u"Bargraph") return 40;
  }
  return 0;
}

void UserCntrl::OnTimerReadAfterWrite() {
  try {
    ui::Timer& timer = TimerNamed(u"TimerReadAfterWrite");
    timer.SetTimerEnabled(false);
    timer.SetInterval(0);
    if (connectionState != u"Connected") {
      // No read follows, so nothing shows what the writes did.
      TellNotReadBack(u": Device is Disconnected!");
      return;
    }
    // A DTM that let its communication go at once may drop the reads that were to judge the writes.
    const auto tell = [this] {
      if (connectionState != u"Connected") TellNotReadBack(u": Device is Disconnected!");
    };
    const bool readAgain = ReadPageShownAgain(tell);
    // A write to a page or block no longer shown is judged all the same.
    SendJudgingReads();
    if (!readAgain && !writeChecks_.empty()) AskState(tell);
  } catch (...) {
  }
}

bool UserCntrl::ReadPageShownAgain(std::function<void()> then) {
  blockInstance = u"None";
  readCode = u"0";
  const int code = ReadCodeOfPageShown();
  readCode = com::FormatDecimal(code);
  if (code == 0) return false;
  lastRequest = ReadRequest(blockInstance);
  return SendPageRead(readCode, std::move(then));
}

void UserCntrl::OnObserveTimer(const std::u16string& code) {
  try {
    readCode = code;
    lastRequest = ReadRequest(blockInstance);
    SendPageRead(readCode);
  } catch (...) {
  }
}

}  // namespace krg60ui
