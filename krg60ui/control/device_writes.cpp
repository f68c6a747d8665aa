// What the DTM changes besides this control's own writes: its note of the page answers whose
// parameters it wrote (a download, another control's write) makes their kept bytes stale, and a
// data-set reply older than the one this control's own save produced fills nothing.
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

}  // namespace

void UserCntrl::OnDeviceWritten(const std::u16string& details) {
  xml::Document note;
  if (!note.LoadXml(details)) return;
  // This control's own write: its page is read again after it, and the written fields are judged.
  if (ownWrites_.erase(RootNumber(note, kRequestIdAttribute)) != 0) return;
  const std::u16string block = blockInstance;
  const long shownAnswer = ReadCodeOfPageShown() * 100L;
  blockInstance = block;
  const std::u16string shownBlock = BlockShown();
  std::vector<const ui::Widget*> shownStale;
  for (const xml::Node& written : note.SelectNodes(u"/ViewData/Written")) {
    const auto answer = com::ParseDecimalStrict(written.GetAttribute(u"answer").value_or(u""), 1, INT32_MAX);
    if (!answer) continue;
    const std::u16string answerBlock = written.GetAttribute(u"block").value_or(u"");
    const auto fields = fieldsOfAnswer.find(static_cast<long>(*answer));
    if (fields == fieldsOfAnswer.end()) continue;
    const bool shown = *answer == shownAnswer && (answerBlock.empty() || answerBlock == shownBlock);
    for (const ui::Widget* field : fields->second) {
      const auto kept = readBack.find(field);
      if (kept == readBack.end() || kept->second.block != answerBlock) continue;
      kept->second.stale = true;
      if (shown) shownStale.push_back(field);
    }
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
