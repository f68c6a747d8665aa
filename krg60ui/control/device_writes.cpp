// What the DTM changes besides this control's own writes: its note of the page answers whose
// parameters it wrote (a download, another control's write) makes their kept bytes stale, and a
// data-set reply older than the one this control's own save produced fills nothing. A write of this
// control's that the DTM refused, as another writer wrote what it sends as read, is named by field.
#include "com/text.h"
#include "dtmbase/request_id.h"
#include "krg60ui/control/user_cntrl.h"
#include "xml/dom.h"

namespace krg60ui {
namespace {

constexpr char16_t kSequenceAttribute[] = u"sequence";

// A positive decimal attribute of the document's root; 0 when it has none.
std::int64_t RootNumber(const xml::Document& document, const std::u16string& name) {
  const xml::Node root = document.DocumentElement();
  if (!root) return 0;
  const auto text = root.GetAttribute(name);
  if (!text) return 0;
  return com::ParseDecimalStrict(*text, 1, INT64_MAX).value_or(0);
}

// The fields a note or a refusal names: those the named answers (and blocks) filled here.
std::set<const ui::Widget*> FieldsNamed(const xml::Document& note,
                                        const std::map<long, std::set<const ui::Widget*>>& fieldsOfAnswer,
                                        const std::map<const ui::Widget*, UserCntrl::ReadBack>& readBack) {
  std::set<const ui::Widget*> named;
  for (const xml::Node& written : note.SelectNodes(u"/ViewData/Written")) {
    const auto answer = com::ParseDecimalStrict(written.GetAttribute(u"answer").value_or(u""), 1, INT32_MAX);
    if (!answer) continue;
    const std::u16string block = written.GetAttribute(u"block").value_or(u"");
    const auto fields = fieldsOfAnswer.find(static_cast<long>(*answer));
    if (fields == fieldsOfAnswer.end()) continue;
    for (const ui::Widget* field : fields->second) {
      const auto kept = readBack.find(field);
      if (kept != readBack.end() && kept->second.block == block) named.insert(field);
    }
  }
  return named;
}

}  // namespace

std::uint64_t GenerationOf(const std::u16string& answer) {
  xml::Document document;
  if (!document.LoadXml(answer)) return 0;
  return static_cast<std::uint64_t>(RootNumber(document, kGenerationAttribute));
}

void UserCntrl::OnWriteRefused(const std::u16string& details) {
  xml::Document refusal;
  if (!refusal.LoadXml(details)) return;
  const auto own = ownWrites_.find(RootNumber(refusal, kRequestIdAttribute));
  // Another control's write that reached nothing changes nothing here.
  if (own == ownWrites_.end()) return;
  const std::vector<KeptField> sent = std::move(own->second);
  const std::int64_t id = own->first;
  ownWrites_.erase(own);
  // Nothing was written: there is nothing to judge, and what the user typed is still to write.
  for (auto check = writeChecks_.begin(); check != writeChecks_.end();) {
    if (check->writeId != id) {
      ++check;
      continue;
    }
    const bool shown = check->block == u"None" || check->block == BlockShown();
    for (const WrittenField& field : check->fields) {
      if (field.field->Text() != field.shown) continue;
      typed[field.field] = {lastReadId_, check->block == u"None" ? std::u16string() : check->block};
      if (shown) const_cast<ui::Widget*>(field.field)->SetBackColor(kPendingEditColour);
    }
    check = writeChecks_.erase(check);
  }
  if (writeChecks_.empty()) TimerNamed(u"TimerReadAfterWrite").SetTimerEnabled(false);
  const std::set<const ui::Widget*> named = FieldsNamed(refusal, fieldsOfAnswer, readBack);
  std::u16string labels;
  bool reading = false;
  for (const KeptField& field : sent) {
    if (!named.empty() && !named.contains(field.field)) continue;
    if (labels.find(field.label) == std::u16string::npos)
      labels += (labels.empty() ? u"" : u", ") + field.label;
    const PendingRead* read = ReadingAgain(*field.field);
    reading = reading || (read && !read->mayNotCome);
    // The bytes it showed are no longer the device's: a write refuses them until an answer comes.
    const auto kept = readBack.find(field.field);
    if (kept != readBack.end()) kept->second.stale = true;
  }
  if (labels.empty()) labels = u"a value";
  AddWriteOutcome(u"Not written: " + labels +
                  (reading ? u" is still being read from the device"
                           : u" was written to the device since it was read: open the page again"));
  ShowOutcome(writeOutcomes_);
  outcomeAfterRead_ = lastReadId_;
}

void UserCntrl::OnDeviceWritten(const std::u16string& details) {
  xml::Document note;
  if (!note.LoadXml(details)) return;
  // This control's own write: its page is read again after it, and the written fields are judged.
  if (ownWrites_.erase(RootNumber(note, kRequestIdAttribute)) != 0) return;
  const std::u16string block = blockInstance;
  const long shownAnswer = ReadCodeOfPageShown() * 100L;
  blockInstance = block;
  const std::u16string shownBlock = BlockShown();
  const auto shownFields = fieldsOfAnswer.find(shownAnswer);
  std::vector<const ui::Widget*> shownStale;
  for (const ui::Widget* field : FieldsNamed(note, fieldsOfAnswer, readBack)) {
    ReadBack& kept = readBack.at(field);
    kept.stale = true;
    if (shownFields != fieldsOfAnswer.end() && shownFields->second.contains(field) &&
        (kept.block.empty() || kept.block == shownBlock))
      shownStale.push_back(field);
  }
  if (shownStale.empty() || connectionState != u"Connected") return;
  // A read still out is answered after the write: it shows the device as the write left it.
  for (const ui::Widget* field : shownStale) {
    const PendingRead* read = ReadingAgain(*field);
    if (read && !read->mayNotCome) return;
  }
  ReadPageShownAgain();
}

bool UserCntrl::TakesDataSetReply(const std::u16string& details) {
  xml::Document reply;
  if (!reply.LoadXml(details)) return true;
  // A DTM that numbers no reply is taken as it answers.
  const std::int64_t sequence = RootNumber(reply, kSequenceAttribute);
  if (sequence == 0) return true;
  if (pendingSave_ != 0) {
    // The DTM queues the replies in the order of the data sets they show: one before the save's own
    // shows the data set from before the save.
    if (RootNumber(reply, kRequestIdAttribute) != pendingSave_) return false;
    pendingSave_ = 0;
    savedSequence_ = sequence;
    return true;
  }
  return sequence >= savedSequence_;
}

}  // namespace krg60ui
