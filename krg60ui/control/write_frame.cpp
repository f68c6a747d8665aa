// The Write button and the offline save: the page encoders build the request, the frame sends it.
// A value that cannot be written stops the request and says so in the status text.
#include "com/text.h"
#include "krg60ui/control/user_cntrl.h"
#include "krg60ui/pages/pages.h"

namespace krg60ui {
namespace {

std::u16string RefusalText(const pages::RefusedValue& refused) {
  return u"Not written: " + refused.field + u" " + refused.reason;
}

}  // namespace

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
    if (!SendWrite(writeCode)) {
      statusBar_->SetPanelText(4, u"Not written: the DTM did not take the request");
      return;
    }
    statusBar_->SetPanelText(4, kWriting);
    ui::Timer& timer = TimerNamed(u"TimerReadAfterWrite");
    timer.SetTimerEnabled(true);
    timer.SetInterval(2000);
  } catch (const pages::RefusedValue& refused) {
    statusBar_->SetPanelText(4, RefusalText(refused));
  } catch (...) {
    // A failing request ends the write quietly: nothing is sent.
  }
}

void UserCntrl::OnSaveClick() {
  try {
    if (window_->Env().messageBoxes.Show(u"Save offline parameters?", u"Save Parameters", ui::MB_YESNO) !=
        ui::IDYES)
      return;
    const Attributes attributes = pages::EncodeOffLine(*this);
    lastRequest = krg60ui::DocXML(attributes);
    if (!SendWrite(u"92")) {
      statusBar_->SetPanelText(4, u"Not saved: the DTM did not take the offline parameters");
      return;
    }
    for (ui::Widget* field : offLineFields) field->SetBackColor(kLoadedColour);
    statusBar_->SetPanelText(4, u"");
  } catch (const pages::RefusedValue& refused) {
    statusBar_->SetPanelText(4, u"Not saved: " + refused.field + u" " + refused.reason);
  } catch (...) {
  }
}

}  // namespace krg60ui
