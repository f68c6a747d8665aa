// The Write button and the offline save: the page encoders build the request, the frame sends it.
#include "com/text.h"
#include "krg60ui/control/user_cntrl.h"
#include "krg60ui/pages/pages.h"

namespace krg60ui {

void UserCntrl::OnWriteClick() {
  try {
    StopTimers();
    blockInstance = u"None";
    lastRequest = krg60ui::DocXML(NoneAttributes());
    if (connectionState != u"Connected") return;
    writeCode = u"0";
    const auto request = pages::EncodeWrite(*this);
    if (!request || request->code == 0) return;
    lastRequest = krg60ui::DocXML(request->attributes);
    writeCode = com::FormatDecimal(request->code);
    statusBar_->SetPanelText(4, kWriting);
    ui::Timer& timer = TimerNamed(u"TimerReadAfterWrite");
    timer.SetTimerEnabled(true);
    timer.SetInterval(2000);
    SendWrite(writeCode);
  } catch (...) {
    // A value that cannot be encoded, or a failing request, ends the write quietly: nothing is sent.
  }
}

void UserCntrl::OnSaveClick() {
  try {
    if (window_->Env().messageBoxes.Show(u"Save offline parameters?", u"Save Parameters", ui::MB_YESNO) !=
        ui::IDYES)
      return;
    const Attributes attributes = pages::EncodeOffLine(*this);
    for (ui::Widget* field : offLineFields) field->SetBackColor(kLoadedColour);
    lastRequest = krg60ui::DocXML(attributes);
    SendWrite(u"92");
  } catch (...) {
  }
}

}  // namespace krg60ui
