// UserCntrl, the KRG60-P control PrjKRG60PDTM.UserCntrl: its child controls, the state the
// navigation, timers and pages share, and its link to KRG60PDTM (data-set lock and registration
// through IDTMBaseServices, requests through IUIServices, answers through IUpdateUI).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "com/module.h"
#include "com/object.h"
#include "dtmbase/services.h"
#include "fdt/dtm.h"
#include "fdt/frame.h"
#include "krg60ui/control/request_document.h"
#include "ui/combo_box.h"
#include "ui/list_view.h"
#include "ui/status_bar.h"
#include "ui/tab_control.h"
#include "ui/timer.h"
#include "ui/tree_view.h"
#include "ui/widget.h"

namespace krg60ui {

inline constexpr com::GUID kClassId = com::MakeGuid("5E0C43B8-6A1D-4F7E-9C2B-8D3A1F64E2C7");
inline constexpr char16_t kProgId[] = u"PrjKRG60PDTM.UserCntrl";
// The name the control registers under with its DTM.
inline constexpr char16_t kRegistrationName[] = u"PrjMainLX624DTM.MainLX624DTM";

// A field the user has touched, and a field an answer (or the offline save) has refilled.
inline constexpr std::uint32_t kPendingEditColour = 0x7EFCFC;
inline constexpr std::uint32_t kLoadedColour = 0x80000005;

// Answers of no page read: the offline data set, and the DTM's note of the page answers whose
// parameters it wrote (a download, a write of any control).
inline constexpr long kDataSetAnswer = 9100;
inline constexpr long kDeviceWrittenAnswer = 9300;
// The DTM's refusal of a write built from bytes another writer changed since they were read: nothing
// of it reached the device.
inline constexpr long kWriteRefusedAnswer = 9301;
// Attributes of the DTM's page answers and of this control's writes: the count of the DTM's writes an
// answer was read at (a write carries the lowest of the answers whose bytes it sends again), and the
// name of the control a write comes from.
inline constexpr char16_t kGenerationAttribute[] = u"generation";
inline constexpr char16_t kWriterAttribute[] = u"writer";
// The count an answer carries; 0 when it carries none.
std::uint64_t GenerationOf(const std::u16string& answer);
// The write code of the offline save.
inline constexpr char16_t kOffLineSaveCode[] = u"92";

inline constexpr char16_t kReading[] = u"Reading Xmtr Data...";
inline constexpr char16_t kWriting[] = u"Writing Xmtr Data...";

// The control's default interface: the request-document builder.
class IUserCntrl : public virtual com::IUnknown {
 public:
  static constexpr IID kIid = com::MakeGuid("B2F7D1E4-93A6-4C58-8E0D-7A41C5F3B960");
  virtual HRESULT DocXML(const Attributes& attributes, std::u16string* document) = 0;
};

class UserCntrl : public com::Object<IUserCntrl, IUpdateUI, fdt::IDtmActiveXControl> {
 public:
  // The Initialize event: builds the controls, the tree and the lists, and arms the start-up timer.
  UserCntrl();
  ~UserCntrl() override;

  HRESULT Init(const std::u16string& invokeId, fdt::IDtm* dtm, VARIANT_BOOL* result) override;
  HRESULT PrepareToRelease(VARIANT_BOOL* result) override;
  // Posts the answer to the control's window; it runs on the user-interface thread.
  HRESULT UpdateUI(long code, const std::u16string& text) override;
  HRESULT DocXML(const Attributes& attributes, std::u16string* document) override;

  // The answer dispatch, on the user-interface thread.
  void OnUpdateUI(long reason, const std::u16string& details);

  // Child controls.
  ui::Panel& Window() { return *window_; }
  ui::TreeView& Tree() { return *tree_; }
  ui::StatusBar& StatusBar() { return *statusBar_; }
  ui::Button& WriteButton() { return *cmdWriteParameter_; }
  ui::Button& BackButton() { return *cmdBack_; }
  ui::Button& SaveButton() { return *cmdSave_; }
  ui::Panel& Frame(const std::u16string& name);
  ui::TabControl& Tabs(const std::u16string& name);
  ui::Timer& TimerNamed(const std::u16string& name);
  ui::ComboBox& Combo(const std::u16string& name);
  ui::ListView& List(const std::u16string& name);
  ui::Label& Caption(const std::u16string& name);
  // A member of the text-box array txtParameter.
  ui::Edit& Txt(int index);

  // For the pages: a text box of the array on a tab page, a choice list (marked on the user's touch
  // when `marked`), a list box and a label.
  ui::Edit& AddTxt(ui::Widget& parent, int index, bool enabled = true);
  ui::ComboBox& AddCombo(ui::Widget& parent, const std::u16string& name, bool marked, bool enabled = true);
  ui::ListView& AddList(ui::Widget& parent, const std::u16string& name);
  ui::Label& AddCaption(ui::Widget& parent, const std::u16string& name, const std::u16string& text = {});

  // Shared procedures.
  void HideFrames();
  void StopTimers();
  void ShowFrame(const std::u16string& name);
  // The request channel: a read or write with the code and the current LastRequest. Answers false
  // (sending nothing) while no link to the DTM is held or the call fails. A read whose answer fills
  // a page goes with an id of its own and is held in pendingReads.
  bool SendRead(const std::u16string& code);
  // `id` (when given) gets the id the write went with.
  bool SendWrite(const std::u16string& code, std::int64_t* id = nullptr);
  // Reads the DTM's online state (90); `then` runs when its answer has set ConnectionState. False
  // when the read could not be sent (`then` is dropped).
  bool AskState(std::function<void()> then);
  // A page read as navigation and the timers send it: the read with "Reading Xmtr Data...", then a
  // read of the online state; when that answer says the DTM is not online, the status ends with the
  // outcome (the read stays pending: a DTM that is releasing its communication still answers it).
  // `then` runs after.
  bool SendPageRead(const std::u16string& code, std::function<void()> then = {});
  // Shows the outcome of work in the status text; an answer that fills no page leaves it standing.
  void ShowOutcome(const std::u16string& text);
  // The block of the page shown: "1".."10" on an analog input page, "11", "12" on an output page,
  // else empty.
  std::u16string BlockShown() const;

  // Navigation and buttons (user actions run through the widgets; these are their handlers).
  void OnNodeClick(ui::TreeNode& node);
  void OnTabClick(const std::u16string& tabControl);
  void OnWriteClick();
  void OnSaveClick();
  void OnGraphicClick();
  void OnBackClick();

  // State shared by navigation, timers and pages.
  std::u16string pageName, tabName, readCode, writeCode, lastRequest, replyText, connectionState;
  std::u16string blockInstance = u"None";
  std::u16string invokeId;
  bool trdListsFilled[10] = {};
  bool monitListsFilled[10] = {};
  bool switchListFilled = false, bargraphListFilled = false;
  bool offLineReadSent = false, offLineListsFilled = false;
  // The transducer input of the channel each analog input block reported last (0: none yet), so
  // that a write of the channel names the input it belongs to.
  int aiChannelInput[10] = {};

  // The editable fields of the offline transducer page, which the offline save marks as loaded, and
  // the text each showed when the DTM last took a save, until the next data-set reply: that reply
  // keeps a field the user changed and has not saved, and shows the data set in the others.
  std::vector<ui::Widget*> offLineFields;
  std::map<const ui::Widget*, std::u16string> offLineSaved;

  // What an answer put into a field, the device bytes behind it and the block the answer came
  // from: while the field still shows that text on that block's page, a write sends those bytes
  // again. Opening another block forgets them. An answer of no block (identification, transducers,
  // display, factory, the offline data set) keeps its bytes whatever page shows.
  // A field whose newest answer stopped before it (`unread`) keeps no bytes: while it shows the
  // earlier text, a write refuses it by name rather than send bytes the device may no longer hold.
  // `lastReadSent` is the id of the last page read sent when the answer was shown: a read sent after
  // it asks for the field again.
  // `stale`: the DTM wrote the field's parameter since (a download, another control's write): the bytes
  // are no longer the device's, and a write refuses the field until an answer fills it again.
  // `generation`: the count of the DTM's writes the answer was read at (0: the DTM gave none); a write
  // that sends the bytes carries it, and the DTM refuses the write when another writer wrote since.
  struct ReadBack {
    std::u16string shown, bytes, block;
    bool unread = false;
    std::int64_t lastReadSent = 0;
    bool stale = false;
    std::uint64_t generation = 0;
  };
  std::map<const ui::Widget*, ReadBack> readBack;
  // The block of the answer being shown: the block page's own, empty for an answer of no block.
  std::u16string answerBlock;
  // The count of the DTM's writes the answer being shown was read at (0: none given).
  std::uint64_t answerGeneration = 0;
  // The answer being shown (0: none), the fields each answer code has filled, and those the answer
  // being shown has filled so far.
  long answerCode = 0;
  std::map<long, std::set<const ui::Widget*>> fieldsOfAnswer;
  std::set<const ui::Widget*> filledByAnswer;
  // What an answer kept for the field, while it applies to the page shown; null when nothing does.
  const ReadBack* KeptFor(const ui::Widget& field) const;
  // Each page read the DTM may still answer, by the id its request carries and the DTM's answer
  // carries back: the answer code it waits for and the block it asked for ("None" for a page of no
  // block). Only an answer with the id of one of these fills a page, and a block page's only while
  // that block shows. The DTM answers page reads in the order they came, so an answer settles every
  // read sent before it; only the newest 64 are held, as a DTM that answers nothing answers none.
  // `mayNotCome`: the DTM told it was not online after the read went out; a DTM without a worker
  // dropped it, so no answer may ever come.
  // `reopens`: the user opened the page or tab with it, so its answer replaces what was typed before.
  // `judges`: sent only to judge a write to a page or block no longer shown, or before another write.
  struct PendingRead {
    long answer = 0;
    std::u16string block;
    std::int64_t id = 0;
    bool mayNotCome = false;
    bool reopens = false;
    bool judges = false;
  };
  std::map<std::int64_t, PendingRead> pendingReads;
  // A read sent after the field's answer was shown that is still out and would fill the field on the
  // page shown (the page was asked for again, and the device may hold other bytes by now); null when
  // none is.
  const PendingRead* ReadingAgain(const ui::Widget& field) const;
  std::int64_t LastReadSent() const { return lastReadId_; }

  // The fields the user changed and has not written, with the id of the last page read sent then
  // and the block shown: an answer keeps the typed text (marked as changed) over what the device
  // answered, so the next Write sends it, unless the user opened the page again after typing.
  struct Typed {
    std::int64_t lastReadSent = 0;
    std::u16string block;
  };
  std::map<const ui::Widget*, Typed> typed;
  // The typed entry of the field while it applies to the page shown; null when none does.
  const Typed* TypedFor(const ui::Widget& field) const;
  // Called on a field's change: a change the control's own code makes is not the user's.
  void NoteTyped(const ui::Widget& field);
  // Held while the control's own code fills, empties or restores fields.
  struct Filling {
    explicit Filling(UserCntrl& control) : count(control.filling_) { ++count; }
    ~Filling() { --count; }
    Filling(const Filling&) = delete;
    Filling& operator=(const Filling&) = delete;
    int& count;
  };

  // The fields a write changed, as the encoders note them: the label the status names, the bytes
  // the device answered before, the bytes sent and the text they were sent from.
  struct WrittenField {
    const ui::Widget* field = nullptr;
    std::u16string label, before, sent, shown;
  };
  mutable std::vector<WrittenField> writtenFields;
  // The fields a write sends as an answer gave them, as the encoders take them: the label the status
  // names and the count of the DTM's writes the answer was read at.
  struct KeptField {
    const ui::Widget* field = nullptr;
    std::u16string label;
    std::uint64_t generation = 0;
  };
  mutable std::vector<KeptField> keptFields;

  // The directory the connection icons are loaded from (the library's own by default).
  std::u16string iconDirectory;

 private:
  void BuildControls();
  void BuildTree();
  void AddTreeNode(int relative, const std::u16string& relationship, const std::u16string& text,
                   const std::u16string& imageKey, const std::u16string& tag);
  void UpdateConnectionState(const std::u16string& text);
  void FillFactoryLists();
  void FillOffLineLists();
  void OnTimerInit();
  void ReleaseLock();
  // The read a page answer answers, taken from the pending reads with every read sent before it;
  // none when the answer names no read of this control or is not of the code that read waits for.
  std::optional<PendingRead> TakeAnsweredRead(long answer, const std::u16string& details);
  // The reads of the identification page and of the online state, once the link exists.
  void SendStartUpReads();
  void OnTimerReadAfterWrite();
  // The DTM wrote the device (a download, a write of another control): the kept bytes of every answer
  // it names go stale, and the page shown is read again when it is among them.
  void OnDeviceWritten(const std::u16string& details);
  // The DTM refused one of this control's writes whole: another writer wrote a parameter it sends as
  // read before. Names the fields sent as read, which can no longer be taken as the device's.
  void OnWriteRefused(const std::u16string& details);
  // Whether a data-set reply may fill the offline page: not one older than the reply of this
  // control's own save (one that comes while that save's reply is still out is older).
  bool TakesDataSetReply(const std::u16string& details);
  // Reads the page and tab shown again, as the read after a write does (`then` runs on the answer of
  // the state read that follows it); false when it has no read or the read could not be sent.
  bool ReadPageShownAgain(std::function<void()> then = {});
  void OnObserveTimer(const std::u16string& code);
  // A write whose effect the first answer of its page read sent after it shows: the read code of
  // the page and tab it went from, the fields it changed, and the id of the last read sent before it
  // (an answer to that read or an earlier one shows the device from before the write). `block` is
  // the block it went to ("None" for a page of no block): the fields of a block page show every
  // block of its kind in turn.
  struct WriteCheck {
    int readCode = 0;
    std::vector<WrittenField> fields;
    std::int64_t lastReadBefore = 0;
    std::u16string block = u"None";
    std::vector<KeptField> kept;  // the fields it sends as their answer gave them
    std::int64_t writeId = 0;     // the id the write went with
  };
  // The write held while the online state is read, sent or refused on its answer.
  void SendHeldWrite(const std::u16string& code, const std::u16string& request, WriteCheck check);
  // Reads the page of every write still to be judged that no read still out will judge, so that a
  // later write or another page shown never leaves one unjudged.
  void SendJudgingReads();
  // Whether the answer to `read` judges `check`.
  static bool Judges(const PendingRead& read, const WriteCheck& check);
  // Renders an answer to a read this control sent: the fields that writes sent after the read
  // changed keep what they showed and kept, as the answer shows the device from before them; the
  // fields the user typed keep the typed text unless the user opened the page again after typing;
  // every write the answer judges is judged.
  void ShowAnswer(const PendingRead& read, const std::function<void()>& render);
  // Puts texts and colours back over an answer, in the order of the control: a list whose text
  // changes raises its Click, so that the lists that follow it show entries of what it shows.
  struct ShownAgain {
    ui::Widget* field;
    std::u16string text;
    std::uint32_t colour;
  };
  void ShowAgain(std::vector<ShownAgain> fields);
  // Judges, from an answer of another block than the one shown, the writes it judges: the answer is
  // rendered and everything it changed is put back.
  void JudgeHidden(const PendingRead& read, const std::function<void()>& render);
  // Judges the writes the answer to `read` judges from what it filled, and forgets them: names the
  // written fields that read back as before, and those the answer did not read back.
  void JudgeWrites(const PendingRead& read);
  // Says which fields of the writes still to be judged could not be read back, and why, and forgets
  // the writes. A written field that still shows what was sent is marked as changed again.
  void TellNotReadBack(const std::u16string& why);
  // Adds an outcome of a write to those shown since the last Write.
  void AddWriteOutcome(const std::u16string& text);
  void ForgetOtherBlocks();
  // Read code of the page and tab shown, setting BlockInstance for a block page; 0 when none.
  int ReadCodeOfPageShown();

  std::unique_ptr<ui::Panel> window_;
  ui::TreeView* tree_ = nullptr;
  ui::StatusBar* statusBar_ = nullptr;
  ui::Button *cmdWriteParameter_ = nullptr, *cmdBack_ = nullptr, *cmdSave_ = nullptr;
  ui::ImageList icons_;
  std::map<int, ui::Edit*> txtParameter_;
  com::ComPtr<IDTMBaseServices> dtmBaseServices_;
  com::ComPtr<IUIServices> uiServices_;
  bool lockHeld_ = false;
  bool startUpDue_ = false;  // TimerInit fired before the link existed
  // What runs when each state read still out is answered, oldest first.
  std::deque<std::function<void()>> stateWaiters_;
  unsigned navigations_ = 0;             // tree and tab clicks so far
  std::u16string outcome_;               // the outcome the status text shows last
  std::vector<WriteCheck> writeChecks_;  // oldest first
  // The outcomes of the writes judged since the user last pressed Write: each stays named until then.
  std::u16string writeOutcomes_;
  int filling_ = 0;         // see Filling
  bool judged_ = false;     // the answer being shown judged a write
  bool reopening_ = false;  // a tree or tab click is sending its read
  // Held by a tree or tab click: it fills and empties fields, and its read reopens the page.
  struct Navigating {
    explicit Navigating(UserCntrl& control)
        : filling(control), flag(control.reopening_), was(std::exchange(flag, true)) {}
    ~Navigating() { flag = was; }
    Filling filling;
    bool& flag;
    bool was;
  };
  std::int64_t lastReadId_ = 0;  // the id of the last page read this control sent
  // The ids of this control's writes whose note of what the DTM wrote is still to come (the newest
  // 64): the DTM's note of its own write changes nothing here.
  // Each holds the fields the write sends as their answer gave them.
  std::map<std::int64_t, std::vector<KeptField>> ownWrites_;
  std::int64_t writerId_ = 0;  // the name this control's writes carry; given with the first write
  // An answer of a read sent up to this one leaves the outcome shown: it was named after they went out.
  std::int64_t outcomeAfterRead_ = 0;
  std::int64_t pendingSave_ = 0;    // the id of the offline save whose data-set reply is still out
  std::int64_t savedSequence_ = 0;  // the place of that reply among the DTM's data-set replies
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::u16string graphicOf_;  // the analog input page the graphic was opened from
};

// 1..10 for "Analog Input 1".."Analog Input 10", else 0; 1, 2 for the analog output pages.
int AnalogInputNumber(const std::u16string& pageName);
int AnalogOutputNumber(const std::u16string& pageName);

com::ModuleClass ModuleClass();

}  // namespace krg60ui
