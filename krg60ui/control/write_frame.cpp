// The Write button and the offline save: the page encoders build the request, the frame sends it.
// A value that cannot be written stops the request and says so in the status text.
#include <optional>
#include <set>
#include <utility>

#include "com/text.h"
#include "dtmbase/request_id.h"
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

// A field a write noted, as the control's own widget it is.
ui::Widget& Own(const ui::Widget& field) {
  return const_cast<ui::Widget&>(field);
}

std::u16string NotReadBackText(const std::vector<UserCntrl::WrittenField>& fields) {
  return Labels(fields) + u" could not be read back";
}

std::u16string NotTakenText(const std::vector<UserCntrl::WrittenField>& fields) {
  return u"Not written: the DTM did not take " + (fields.empty() ? u"the request" : Labels(fields));
}

// The request with the count of the DTM's writes the oldest answer it sends again was read at: the DTM
// refuses it whole when another writer wrote one of its parameters since.
std::u16string WithGeneration(const std::u16string& request, const std::vector<UserCntrl::KeptField>& kept) {
  std::uint64_t oldest = 0;
  for (const UserCntrl::KeptField& field : kept)
    if (field.generation != 0 && (oldest == 0 || field.generation < oldest)) oldest = field.generation;
  if (oldest == 0) return request;
  const std::u16string counted =
      WithRootAttribute(request, kGenerationAttribute, com::FormatDecimal(static_cast<std::int64_t>(oldest)));
  return counted.empty() ? request : counted;
}

}  // namespace

void UserCntrl::OnWriteClick() {
  try {
    StopTimers();
    blockInstance = u"None";
    lastRequest = krg60ui::DocXML(NoneAttributes());
    writeCode = u"0";
    writtenFields.clear();
    keptFields.clear();
    const auto request = pages::EncodeWrite(*this);
    if (!request || request->code == 0) return;
    lastRequest = WithGeneration(krg60ui::DocXML(request->attributes), keptFields);
    writeCode = com::FormatDecimal(request->code);
    // The write goes only once the DTM has told that it is online.
    std::vector<WrittenField> fields = std::exchange(writtenFields, {});
    WriteCheck check{pageName, tabName, fields, 0, blockInstance, std::exchange(keptFields, {})};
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
  if (!SendWrite(writeCode, &check.writeId)) {
    ShowOutcome(NotTakenText(check.fields));
    return;
  }
  if (const auto own = ownWrites_.find(check.writeId); own != ownWrites_.end()) own->second = check.kept;
  statusBar_->SetPanelText(4, kWriting);
  // A state read goes in the same handler, so that a release before the write took it is told.
  AskState([this] {
    if (connectionState != u"Connected") ShowOutcome(kNotWrittenOffline);
  });
  check.lastReadBefore = lastReadId_;
  if (!check.fields.empty()) writeCheck_ = std::move(check);
  ui::Timer& timer = TimerNamed(u"TimerReadAfterWrite");
  timer.SetTimerEnabled(true);
  timer.SetInterval(2000);
}

void UserCntrl::CheckWriteTookEffect(long answer, std::int64_t readId) {
  if (!writeCheck_ || writeCheck_->page != pageName || writeCheck_->tab != tabName) return;
  // Only a read sent after the write shows what the write did.
  if (readId <= writeCheck_->lastReadBefore) return;
  const std::u16string block = blockInstance;
  const int code = ReadCodeOfPageShown();
  blockInstance = block;
  if (code == 0 || answer != code * 100L) return;
  const std::set<const ui::Widget*>& filled = fieldsOfAnswer[answer];
  std::vector<WrittenField> unchanged, unread;
  for (const WrittenField& field : writeCheck_->fields) {
    const ReadBack* kept = KeptFor(*field.field);
    if (!kept || kept->unread || !filled.contains(field.field)) {
      // The answer stopped before the field: what it shows is the typed text, not the device's.
      ui::Widget& shown = Own(*field.field);
      shown.SetText({});
      readBack[field.field] = {shown.Text(), {}, kept ? kept->block : BlockShown(), true};
      unread.push_back(field);
    } else if (kept->bytes.empty()) {
      // The device answered nothing for it.
      unread.push_back(field);
    } else if (!field.before.empty() && kept->bytes == field.before && field.sent != field.before) {
      // Read back as it was before, although something else was sent: the device did not take it.
      unchanged.push_back(field);
    }
  }
  writeCheck_.reset();
  std::u16string outcome;
  if (!unchanged.empty()) outcome = u"Not written: the device kept " + Labels(unchanged);
  if (!unread.empty())
    outcome += (outcome.empty() ? u"Not confirmed: " : u"; not confirmed: ") + NotReadBackText(unread);
  if (!outcome.empty()) ShowOutcome(outcome);
}

void UserCntrl::RenderKeepingWrittenFields(const std::function<void()>& render) {
  struct Before {
    ui::Widget* field;
    std::u16string text;
    std::uint32_t colour;
    std::optional<ReadBack> kept;
  };
  std::vector<Before> before;
  for (const WrittenField& written : writeCheck_->fields) {
    ui::Widget& field = Own(*written.field);
    const auto kept = readBack.find(written.field);
    if (kept != readBack.end())
      before.push_back({&field, field.Text(), field.BackColor(), kept->second});
    else
      // Emptied for a read of the page since: it shows what was written, as the user typed it.
      before.push_back({&field, field.Text().empty() ? written.shown : field.Text(), field.BackColor(), {}});
  }
  render();
  for (const Before& field : before) {
    field.field->SetText(field.text);
    field.field->SetBackColor(field.colour);
    if (field.kept)
      readBack[field.field] = *field.kept;
    else
      readBack.erase(field.field);
  }
}

void UserCntrl::TellNotReadBack(const std::u16string& why) {
  if (!writeCheck_) return;
  const std::u16string text = u"Not confirmed: " + NotReadBackText(writeCheck_->fields) + why;
  writeCheck_.reset();
  ShowOutcome(text);
}

void UserCntrl::OnSaveClick() {
  try {
    if (window_->Env().messageBoxes.Show(u"Save offline parameters?", u"Save Parameters", ui::MB_YESNO) !=
        ui::IDYES)
      return;
    const Attributes attributes = pages::EncodeOffLine(*this);
    lastRequest = krg60ui::DocXML(attributes);
    if (!SendWrite(kOffLineSaveCode)) {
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
