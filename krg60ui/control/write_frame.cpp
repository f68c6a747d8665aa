// The Write button and the offline save: the page encoders build the request, the frame sends it.
// A value that cannot be written stops the request and says so in the status text.
#include <utility>

#include "com/text.h"
#include "krg60ui/control/user_cntrl.h"
#include "krg60ui/pages/pages.h"

namespace krg60ui {
namespace {

constexpr char16_t kNotWrittenOffline[] = u"Not written: Device is Disconnected!";

std::u16string RefusalText(const pages::RefusedValue& refused) {
  return u"Not written: " + refused.field + u" " + refused.reason;
}

std::u16string Labels(const std::vector<UserCntrl::WrittenField>& fields) {
  std::u16string labels;
  for (const UserCntrl::WrittenField& field : fields) labels += (labels.empty() ? u"" : u", ") + field.label;
  return labels;
}

std::u16string NotTakenText(const std::vector<UserCntrl::WrittenField>& fields) {
  return u"Not written: the DTM did not take " + (fields.empty() ? u"the request" : Labels(fields));
}

}  // namespace

void UserCntrl::OnWriteClick() {
  try {
    StopTimers();
    blockInstance = u"None";
    lastRequest = krg60ui::DocXML(NoneAttributes());
    writeCode = u"0";
    writtenFields.clear();
    const auto request = pages::EncodeWrite(*this);
    if (!request || request->code == 0) return;
    lastRequest = krg60ui::DocXML(request->attributes);
    writeCode = com::FormatDecimal(request->code);
    // The write goes only once the DTM has told that it is online.
    std::vector<WrittenField> fields = std::exchange(writtenFields, {});
    WriteCheck check{pageName, tabName, fields};
    const auto send = [this, code = writeCode, document = lastRequest, check] {
      SendHeldWrite(code, document, check);
    };
    if (!AskState(send)) {
      ShowOutcome(NotTakenText(fields));
      return;
    }
    statusBar_->SetPanelText(4, kWriting);
  } catch (const pages::RefusedValue& refused) {
    ShowOutcome(RefusalText(refused));
  } catch (...) {
    // A failing request ends the write quietly: nothing is sent.
  }
}

void UserCntrl::SendHeldWrite(const std::u16string& code, const std::u16string& request, WriteCheck check) {
  if (connectionState != u"Connected") {
    ShowOutcome(kNotWrittenOffline);
    window_->Env().messageBoxes.Show(u"Device is Disconnected!", u"Information",
                                     ui::MB_OK | ui::MB_ICONINFORMATION);
    return;
  }
  lastRequest = request;
  writeCode = code;
  writeCheck_.reset();
  if (!SendWrite(writeCode)) {
    ShowOutcome(NotTakenText(check.fields));
    return;
  }
  statusBar_->SetPanelText(4, kWriting);
  // A state read goes in the same handler, so that a release before the write took it is told.
  AskState([this] {
    if (connectionState != u"Connected") ShowOutcome(kNotWrittenOffline);
  });
  if (!check.fields.empty()) writeCheck_ = std::move(check);
  ui::Timer& timer = TimerNamed(u"TimerReadAfterWrite");
  timer.SetTimerEnabled(true);
  timer.SetInterval(2000);
}

void UserCntrl::CheckWriteTookEffect(long answer) {
  if (!writeCheck_ || writeCheck_->page != pageName || writeCheck_->tab != tabName) return;
  const std::u16string block = blockInstance;
  const int code = ReadCodeOfPageShown();
  blockInstance = block;
  if (code == 0 || answer != code * 100L) return;
  std::vector<WrittenField> unchanged;
  for (const WrittenField& field : writeCheck_->fields) {
    const ReadBack* kept = KeptFor(*field.field);
    if (!kept) continue;
    // Read back as it was before, although something else was sent: the device did not take it.
    if (!field.before.empty() && kept->bytes == field.before && field.sent != field.before)
      unchanged.push_back(field);
  }
  writeCheck_.reset();
  if (!unchanged.empty()) ShowOutcome(u"Not written: the device kept " + Labels(unchanged));
}

void UserCntrl::OnSaveClick() {
  try {
    if (window_->Env().messageBoxes.Show(u"Save offline parameters?", u"Save Parameters", ui::MB_YESNO) !=
        ui::IDYES)
      return;
    const Attributes attributes = pages::EncodeOffLine(*this);
    lastRequest = krg60ui::DocXML(attributes);
    if (!SendWrite(u"92")) {
      ShowOutcome(u"Not saved: the DTM did not take the offline parameters");
      return;
    }
    for (ui::Widget* field : offLineFields) {
      field->SetBackColor(kLoadedColour);
      offLineSaved[field] = field->Text();
    }
    statusBar_->SetPanelText(4, u"");
  } catch (const pages::RefusedValue& refused) {
    ShowOutcome(u"Not saved: " + refused.field + u" " + refused.reason);
  } catch (...) {
  }
}

}  // namespace krg60ui
