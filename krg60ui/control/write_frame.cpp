// The Write button and the offline save: the page encoders build the request, the frame sends it.
// A value that cannot be written stops the request and says so in the status text.
#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "com/text.h"
#include "dtmbase/request_id.h"
#include "krg60ui/control/shown_state.h"
#include "krg60ui/control/user_cntrl.h"
#include "krg60ui/pages/pages.h"
#include "ui/combo_box.h"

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
    writeOutcomes_.clear();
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
    const std::u16string block = blockInstance;
    const int readCode = ReadCodeOfPageShown();
    blockInstance = block;
    WriteCheck check{readCode, fields, 0, blockInstance, std::exchange(keptFields, {})};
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
  // Each earlier write is judged by the device as that write left it, before this one goes.
  SendJudgingReads();
  lastRequest = request;
  writeCode = code;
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
  // What was typed is written now: the read after the write shows what the device made of it. A
  // field typed again while the write waited to go is still the user's.
  for (const WrittenField& field : check.fields)
    if (field.field->Text() == field.shown) typed.erase(field.field);
  if (!check.fields.empty() && check.readCode != 0) writeChecks_.push_back(std::move(check));
  ui::Timer& timer = TimerNamed(u"TimerReadAfterWrite");
  timer.SetTimerEnabled(true);
  timer.SetInterval(2000);
}

void UserCntrl::SendJudgingReads() {
  const std::u16string request = lastRequest, block = blockInstance;
  for (const WriteCheck& check : writeChecks_) {
    const bool judgedByARead = std::any_of(pendingReads.begin(), pendingReads.end(),
                                           [&check](const auto& read) { return Judges(read.second, check); });
    if (judgedByARead) continue;
    blockInstance = check.block;
    lastRequest = ReadRequest(check.block);
    if (SendRead(com::FormatDecimal(check.readCode))) pendingReads[lastReadId_].judges = true;
  }
  lastRequest = request;
  blockInstance = block;
}

void UserCntrl::JudgeWrites(const PendingRead& read) {
  const std::set<const ui::Widget*>& filled = fieldsOfAnswer[read.answer];
  std::vector<WrittenField> unchanged, unread;
  bool any = false;
  for (auto check = writeChecks_.begin(); check != writeChecks_.end();) {
    if (!Judges(read, *check)) {
      ++check;
      continue;
    }
    any = true;
    for (const WrittenField& field : check->fields) {
      const auto found = readBack.find(field.field);
      const ReadBack* kept =
          found != readBack.end() && found->second.block == answerBlock ? &found->second : nullptr;
      if (!kept || kept->unread || !filled.contains(field.field)) {
        // The answer stopped before the field: what it shows is the typed text, not the device's.
        ui::Widget& shown = Own(*field.field);
        shown.SetText({});
        readBack[field.field] = {shown.Text(), {}, answerBlock, true};
        unread.push_back(field);
      } else if (kept->bytes.empty()) {
        // The device answered nothing for it.
        unread.push_back(field);
      } else if (!field.before.empty() && kept->bytes == field.before && field.sent != field.before) {
        // Read back as it was before, although something else was sent: the device did not take it.
        unchanged.push_back(field);
      }
    }
    check = writeChecks_.erase(check);
  }
  if (!any) return;
  judged_ = true;
  std::u16string outcome;
  if (!unchanged.empty()) outcome = u"Not written: the device kept " + Labels(unchanged);
  if (!unread.empty())
    outcome += (outcome.empty() ? u"Not confirmed: " : u"; not confirmed: ") + NotReadBackText(unread);
  if (!outcome.empty()) AddWriteOutcome(outcome);
}

void UserCntrl::ShowAnswer(const PendingRead& read, const std::function<void()>& render) {
  // The writes sent after the read: the answer shows the device from before them. Another block's
  // answer fills the same fields with that block's own values.
  std::vector<ShownAgain> written;
  std::vector<std::pair<ui::Widget*, std::optional<ReadBack>>> writtenKept;
  for (const WriteCheck& check : writeChecks_) {
    if (read.id > check.lastReadBefore || read.block != check.block) continue;
    for (const WrittenField& field : check.fields) {
      ui::Widget& shown = Own(*field.field);
      const auto kept = readBack.find(field.field);
      if (kept != readBack.end()) {
        written.push_back({&shown, shown.Text(), shown.BackColor()});
        writtenKept.emplace_back(&shown, kept->second);
      } else {
        // Emptied for a read of the page since: it shows what was written, as the user typed it.
        written.push_back({&shown, shown.Text().empty() ? field.shown : shown.Text(), shown.BackColor()});
        writtenKept.emplace_back(&shown, std::nullopt);
      }
    }
  }
  struct Typing {
    ui::Widget* field;
    std::u16string text;
    Typed entry;
  };
  std::vector<Typing> typing;
  for (const auto& [field, entry] : typed)
    if (TypedFor(*field)) typing.push_back({&Own(*field), field->Text(), entry});

  render();
  // What the answer shows in each typed field, before anything is put back over it.
  std::vector<std::u16string> answered;
  for (const Typing& field : typing) answered.push_back(field.field->Text());
  JudgeWrites(read);

  for (const auto& [field, kept] : writtenKept) {
    if (kept)
      readBack[field] = *kept;
    else
      readBack.erase(field);
  }
  // A value typed after the read went out, or kept over a read the control sent on its own, stays
  // as typed and marked as changed: the bytes kept are the answer's, so the next Write sends it.
  // It goes back after the written fields, so that it is what shows.
  const std::set<const ui::Widget*>& filled = fieldsOfAnswer[read.answer];
  std::vector<ShownAgain> shown = std::move(written);
  for (std::size_t i = 0; i < typing.size(); ++i) {
    const Typing& field = typing[i];
    // Emptied (nothing to write), typed as the device answers it, or typed before the user opened
    // the page again: the answer shows.
    const bool answerShows =
        filled.contains(field.field) && (field.text.empty() || answered[i] == field.text ||
                                         (read.reopens && read.id > field.entry.lastReadSent));
    if (answerShows) {
      typed.erase(field.field);
      continue;
    }
    // The renderer may have dropped what it replaced; the user's entry stands.
    typed[field.field] = field.entry;
    if (filled.contains(field.field)) shown.push_back({field.field, field.text, kPendingEditColour});
  }
  ShowAgain(shown);
}

void UserCntrl::ShowAgain(std::vector<ShownAgain> fields) {
  if (fields.empty()) return;
  // A list shown again raises its Click as a pick from code does, so that the lists that follow it
  // hold its entries; those come after it in the control, and are put back after it.
  std::map<const ui::Widget*, std::size_t> order;
  const std::function<void(const ui::Widget&)> number = [&](const ui::Widget& widget) {
    order.emplace(&widget, order.size());
    for (const auto& child : widget.Children()) number(*child);
  };
  number(Window());
  std::stable_sort(fields.begin(), fields.end(), [&order](const ShownAgain& a, const ShownAgain& b) {
    return order[a.field] < order[b.field];
  });
  for (const ShownAgain& field : fields) {
    const bool changes = field.field->Text() != field.text;
    field.field->SetText(field.text);
    auto* list = dynamic_cast<ui::ComboBox*>(field.field);
    if (list && changes && list->onClick) list->onClick();
    field.field->SetBackColor(field.colour);
  }
}

void UserCntrl::JudgeHidden(const PendingRead& read, const std::function<void()>& render) {
  if (std::none_of(writeChecks_.begin(), writeChecks_.end(),
                   [&read](const WriteCheck& check) { return Judges(read, check); }))
    return;
  // Only a block page's answer is of a block not shown.
  const ShownState shown(Frame(read.answer <= 700 ? u"frmAI" : u"frmAO"));
  const auto kept = readBack;
  const auto fields = fieldsOfAnswer;
  const auto typedBefore = typed;
  std::array<int, 10> channels;  // aiChannelInput
  std::copy(std::begin(aiChannelInput), std::end(aiChannelInput), channels.begin());
  render();
  JudgeWrites(read);
  shown.Restore();
  readBack = kept;
  fieldsOfAnswer = fields;
  typed = typedBefore;
  std::copy(channels.begin(), channels.end(), aiChannelInput);
}

void UserCntrl::TellNotReadBack(const std::u16string& why) {
  if (writeChecks_.empty()) return;
  std::vector<WrittenField> fields;
  for (const WriteCheck& check : writeChecks_) {
    // Nothing tells what the device holds: a field that still shows what was sent shows it as the
    // user's, not the device's, and the next Write sends it again.
    const bool shown = check.block == u"None" || check.block == BlockShown();
    for (const WrittenField& field : check.fields) {
      fields.push_back(field);
      if (shown && field.field->Text() == field.shown) Own(*field.field).SetBackColor(kPendingEditColour);
    }
  }
  writeChecks_.clear();
  AddWriteOutcome(u"Not confirmed: " + NotReadBackText(fields) + why);
  ShowOutcome(writeOutcomes_);
}

void UserCntrl::AddWriteOutcome(const std::u16string& text) {
  writeOutcomes_ += (writeOutcomes_.empty() ? u"" : u"; ") + text;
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
