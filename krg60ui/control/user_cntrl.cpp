#include "krg60ui/control/user_cntrl.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <iterator>

#include "com/text.h"
#include "dtmbase/request_id.h"
#include "krg60ui/pages/pages.h"

namespace krg60ui {
namespace {

struct FrameRow {
  const char16_t* frame;
  const char16_t* tabControl;  // null: no tabs
  std::initializer_list<const char16_t*> captions;
};

// The page frames in the order HideFrames hides them, with their tab controls and captions.
const FrameRow kFrames[] = {
    {u"frmInfo", nullptr, {}},
    {u"frmAI", u"SSTabAI", {u"Basic Settings", u"Alarm/Warning", u"Fail Safe", u"Simulate", u"Mode Block"}},
    {u"frmAIGraphic", nullptr, {}},
    {u"frmTrd",
     u"SSTabTRD",
     {u"Trd 1", u"Trd 2", u"Trd 3", u"Trd 4", u"Trd 5", u"Trd 6", u"Trd 7", u"Trd 8", u"Trd 9", u"Trd 10"}},
    {u"frmTRDView",
     u"SSTabTRDView",
     {u"AI 1", u"AI 2", u"AI 3", u"AI 4", u"AI 5", u"AI 6", u"AI 7", u"AI 8", u"AI 9", u"AI10", u"AO 1",
      u"AO 2"}},
    {u"frmLCD",
     u"SSTabLCD",
     {u"Monit 1", u"Monit 2", u"Monit 3", u"Monit 4", u"Monit 5", u"Monit 6", u"Monit 7", u"Monit 8",
      u"Monit 9", u"Monit 10", u"Switch", u"Bargraph"}},
    {u"frmAO",
     u"SSTabAO",
     {u"Basic Settings", u"Mode Block", u"Fail Safe", u"&Return from TRD blk", u"Simulate"}},
    {u"frmFactory", u"SSTabFactory", {u"Backup Restore", u"GSD", u"Reset"}},
    {u"frmOffLineTrd",
     u"SSTabOffLineTrd",
     {u"Trd 1", u"Trd 2", u"Trd 3", u"Trd 4", u"Trd 5", u"Trd 6", u"Trd 7", u"Trd 8", u"Trd 9", u"Trd 10"}},
};

// Answers 300..1400 fill the analog input and output pages of one block.
bool IsBlockPageAnswer(long answer) {
  return answer >= 300 && answer <= 1400;
}
// The answers of page reads, 100..5000: each belongs to the one read that asked for it. The others
// (state, notes, the offline data set) are for every control.
bool IsPageAnswer(long answer) {
  return answer >= 100 && answer <= 5000 && answer % 100 == 0;
}

// Ids of page reads and writes, unique among every control of the process, so that no control takes
// another's answer for its own.
std::int64_t NextReadId() {
  static std::atomic<std::int64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

// The page reads a control waits for at most; far more than a user opens before the DTM answers.
constexpr std::size_t kMostPendingReads = 64;

constexpr char16_t kNotReadOffline[] = u"Not read: Device is Disconnected!";

// An answer that carries the DTM's online state (the answer of read 90).
bool IsStateText(std::u16string_view text) {
  static constexpr std::u16string_view kPrefix = u"<DTMInfo state='";
  static constexpr std::size_t kStateLength = 26;
  return text.size() >= kStateLength && text.substr(0, kPrefix.size()) == kPrefix;
}

// The observe timers, TimerTrd1View..TimerTrd12View, with the read code each repeats.
constexpr int kObserveTimerCodes[12] = {25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 42, 43};

template <class T>
T& Require(ui::Widget& root, const std::u16string& name) {
  if (T* widget = root.FindByName<T>(name)) return *widget;
  throw std::out_of_range("no control " + Narrow(name));
}

}  // namespace

UserCntrl::UserCntrl() : window_(std::make_unique<ui::Panel>(u"UserCntrl")) {
  Filling filling(*this);
  iconDirectory = com::FromUtf8(com::ModuleDirectoryOf(reinterpret_cast<const void*>(&ModuleClass)));
  BuildControls();
  BuildTree();
  FillFactoryLists();
  FillOffLineLists();
}

UserCntrl::~UserCntrl() {
  *alive_ = false;
}

void UserCntrl::BuildControls() {
  ui::Panel& navigation = window_->Add<ui::Panel>(u"PictTreeView").Add<ui::Panel>(u"frmTreeView");
  tree_ = &navigation.Add<ui::TreeView>(u"TreeView");
  for (const char16_t* key : {u"window_list", u"edittrash", u"forward2", u"browser8", u"folder1"})
    icons_.Add(key, ui::Image{key, 16, 16});
  tree_->SetImages(&icons_);
  tree_->onNodeClick = [this](ui::TreeNode& node) { OnNodeClick(node); };
  for (const char16_t* name : {u"TimerInit", u"TimerReadAfterWrite"}) navigation.Add<ui::Timer>(name);
  TimerNamed(u"TimerInit").onTick = [this] { OnTimerInit(); };
  TimerNamed(u"TimerReadAfterWrite").onTick = [this] { OnTimerReadAfterWrite(); };
  for (int n = 1; n <= 12; ++n) {
    ui::Timer& timer = navigation.Add<ui::Timer>(u"TimerTrd" + com::FormatDecimal(n) + u"View");
    const std::u16string code = com::FormatDecimal(kObserveTimerCodes[n - 1]);
    timer.onTick = [this, code] { OnObserveTimer(code); };
  }

  ui::Panel& buttons = window_->Add<ui::Panel>(u"ButtonBar");
  cmdWriteParameter_ = &buttons.Add<ui::Button>(u"cmdWriteParameter");
  cmdWriteParameter_->SetText(u"Write");
  cmdWriteParameter_->onClick = [this] { OnWriteClick(); };
  cmdBack_ = &buttons.Add<ui::Button>(u"cmdBack");
  cmdBack_->SetText(u"Back");
  cmdBack_->onClick = [this] { OnBackClick(); };
  cmdSave_ = &buttons.Add<ui::Button>(u"cmdSave");
  cmdSave_->SetText(u"Save");
  cmdSave_->onClick = [this] { OnSaveClick(); };

  ui::Panel& main = window_->Add<ui::Panel>(u"PictureMain");
  for (const FrameRow& row : kFrames) {
    ui::Panel& frame = main.Add<ui::Panel>(row.frame);
    frame.SetVisible(false);
    if (!row.tabControl) continue;
    ui::TabControl& tabs = frame.Add<ui::TabControl>(row.tabControl);
    for (const char16_t* caption : row.captions) tabs.AddTab(caption);
    const std::u16string name = row.tabControl;
    if (name != u"SSTabOffLineTrd") tabs.onTabClick = [this, name](int) { OnTabClick(name); };
  }
  ui::TabControl& modeBlock = Tabs(u"SSTabAO").Page(1).Add<ui::TabControl>(u"SSTabAOModeBlock");
  for (const char16_t* caption : {u"Man", u"Setpoint", u"Remote"}) modeBlock.AddTab(caption);
  modeBlock.onTabClick = [this](int) { OnTabClick(u"SSTabAOModeBlock"); };
  Frame(u"frmAIGraphic").Add<ui::Picture>(u"picAIGraphic");
  ui::Button& graphic = Tabs(u"SSTabAI").Page(1).Add<ui::Button>(u"cmdAIGraphic");
  graphic.SetText(u"Graphic");
  graphic.onClick = [this] { OnGraphicClick(); };

  statusBar_ = &window_->Add<ui::StatusBar>(u"StatusBar", 4);
  statusBar_->SetPanelText(1, u"Disconnected");
  pages::BuildPages(*this);
}

ui::Panel& UserCntrl::Frame(const std::u16string& name) {
  return Require<ui::Panel>(*window_, name);
}
ui::TabControl& UserCntrl::Tabs(const std::u16string& name) {
  return Require<ui::TabControl>(*window_, name);
}
ui::Timer& UserCntrl::TimerNamed(const std::u16string& name) {
  return Require<ui::Timer>(*window_, name);
}
ui::ComboBox& UserCntrl::Combo(const std::u16string& name) {
  return Require<ui::ComboBox>(*window_, name);
}
ui::ListView& UserCntrl::List(const std::u16string& name) {
  return Require<ui::ListView>(*window_, name);
}
ui::Label& UserCntrl::Caption(const std::u16string& name) {
  return Require<ui::Label>(*window_, name);
}

ui::Edit& UserCntrl::Txt(int index) {
  const auto found = txtParameter_.find(index);
  if (found == txtParameter_.end()) throw std::out_of_range("no txtParameter " + std::to_string(index));
  return *found->second;
}

ui::Edit& UserCntrl::AddTxt(ui::Widget& parent, int index, bool enabled) {
  ui::Edit& box = parent.Add<ui::Edit>(u"txtParameter(" + com::FormatDecimal(index) + u")");
  box.SetEnabled(enabled);
  box.onClick = [&box] { box.SetBackColor(kPendingEditColour); };
  box.onChange = [this, &box] { NoteTyped(box); };
  txtParameter_[index] = &box;
  return box;
}

ui::ComboBox& UserCntrl::AddCombo(ui::Widget& parent, const std::u16string& name, bool marked, bool enabled) {
  ui::ComboBox& list = parent.Add<ui::ComboBox>(name);
  list.SetEnabled(enabled);
  // Only the user's pick or typing raises Change.
  list.onChange = [this, &list, marked] {
    if (marked) list.SetBackColor(kPendingEditColour);
    NoteTyped(list);
  };
  if (marked) list.onClick = [&list] { list.SetBackColor(kPendingEditColour); };
  return list;
}

ui::ListView& UserCntrl::AddList(ui::Widget& parent, const std::u16string& name) {
  ui::ListView& list = parent.Add<ui::ListView>(name);
  list.InsertColumn(0, {}, 200);
  return list;
}

ui::Label& UserCntrl::AddCaption(ui::Widget& parent, const std::u16string& name, const std::u16string& text) {
  ui::Label& label = parent.Add<ui::Label>(name);
  label.SetText(text);
  return label;
}

void UserCntrl::FillFactoryLists() {
  offLineReadSent = false;
  std::fill(std::begin(trdListsFilled), std::end(trdListsFilled), false);
  std::fill(std::begin(monitListsFilled), std::end(monitListsFilled), false);
  switchListFilled = bargraphListFilled = false;
  offLineListsFilled = false;
  pages::FillFactoryChoiceLists(*this);
}

void UserCntrl::FillOffLineLists() {
  pages::FillOffLineLists(*this);
  ui::Timer& timer = TimerNamed(u"TimerInit");
  timer.SetInterval(2000);
  timer.SetTimerEnabled(true);
}

HRESULT UserCntrl::Init(const std::u16string& invokeIdArg, fdt::IDtm* dtm, VARIANT_BOOL* result) {
  if (result) *result = VARIANT_FALSE;
  invokeId = invokeIdArg;
  try {
    dtmBaseServices_ = com::QueryInterface<IDTMBaseServices>(dtm);
    uiServices_ = com::QueryInterface<IUIServices>(dtm);
    VARIANT_BOOL granted = VARIANT_FALSE;
    VARIANT_BOOL registered = VARIANT_FALSE;
    if (dtmBaseServices_ && uiServices_ && SUCCEEDED(dtmBaseServices_->LockDataSet(&granted)) &&
        granted == VARIANT_TRUE) {
      lockHeld_ = true;
      if (SUCCEEDED(
              dtmBaseServices_->RegisterActiveXControl(kRegistrationName, invokeId, this, 0, &registered))) {
        if (result) *result = VARIANT_TRUE;
        // The start-up timer fired before the link existed: its reads go out now.
        if (startUpDue_) SendStartUpReads();
        return S_OK;
      }
    }
  } catch (...) {
  }
  ReleaseLock();
  // A refused lock, or no registration: hold no link, so no request goes out unanswered.
  dtmBaseServices_.reset();
  uiServices_.reset();
  return S_OK;
}

void UserCntrl::ReleaseLock() {
  if (!lockHeld_ || !dtmBaseServices_) return;
  lockHeld_ = false;
  try {
    VARIANT_BOOL released = VARIANT_FALSE;
    dtmBaseServices_->UnlockDataSet(&released);
  } catch (...) {
  }
}

HRESULT UserCntrl::PrepareToRelease(VARIANT_BOOL* result) {
  stateWaiters_.clear();
  try {
    if (dtmBaseServices_) dtmBaseServices_->UnregisterActiveXControl(this);
  } catch (...) {
  }
  // The data-set lock taken in Init goes back with the link.
  ReleaseLock();
  dtmBaseServices_.reset();
  uiServices_.reset();
  if (result) *result = VARIANT_TRUE;
  return S_OK;
}

HRESULT UserCntrl::UpdateUI(long code, const std::u16string& text) {
  // The DTM's user-interface manager calls from its own thread; the answer runs on ours.
  // A message still queued when the control is gone finds its flag cleared.
  std::weak_ptr<bool> alive = alive_;
  window_->Env().queue.Post([this, alive, code, text] {
    const auto living = alive.lock();
    if (living && *living) OnUpdateUI(code, text);
  });
  return S_OK;
}

HRESULT UserCntrl::DocXML(const Attributes& attributes, std::u16string* document) {
  if (!document) return E_POINTER;
  try {
    *document = krg60ui::DocXML(attributes);
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

void UserCntrl::OnUpdateUI(long reason, const std::u16string& details) {
  if (reason == kDeviceWrittenAnswer) {
    try {
      UpdateConnectionState(details);
      OnDeviceWritten(details);
    } catch (...) {
    }
    return;
  }
  if (reason == kWriteRefusedAnswer) {
    try {
      OnWriteRefused(details);
    } catch (...) {
    }
    return;
  }
  if (reason == kDataSetAnswer && !TakesDataSetReply(details)) return;
  // A page answer of another control's read, or one whose read this control cannot tell, is not
  // this control's: it changes nothing here.
  std::optional<PendingRead> read;
  if (IsPageAnswer(reason) && !(read = TakeAnsweredRead(reason, details))) return;
  // A block page's answer fills its page only while its block shows; every other answer belongs to
  // no block, whatever page shows.
  const bool fills = !read || !IsBlockPageAnswer(reason) || read->block == BlockShown();
  // The answer of a state read the control sent: what waited for it decides the status text.
  std::function<void()> waiter;
  Filling filling(*this);
  try {
    UpdateConnectionState(details);
    // A DTM that is not online may have dropped every read still out.
    if (IsStateText(details) && connectionState != u"Connected")
      for (auto& [id, pending] : pendingReads) pending.mayNotCome = true;
    if (reason == 0 && IsStateText(details) && !stateWaiters_.empty()) {
      waiter = std::move(stateWaiters_.front());
      stateWaiters_.pop_front();
    }
    if (reason == kDataSetAnswer) {
      if (!offLineListsFilled) {
        offLineListsFilled = true;
        pages::FillOffLineSensorLists(*this);
      }
    }
    answerBlock = read && IsBlockPageAnswer(reason) ? read->block : u"";
    answerGeneration = GenerationOf(details);
    const auto render = [&] { pages::Render(*this, reason, details); };
    if (fills && read)
      ShowAnswer(*read, render);
    else if (fills)
      render();
    else
      JudgeHidden(*read, render);
    answerBlock.clear();
    answerGeneration = 0;
    // The identification answer shows its page only while that page is the one named: it never
    // takes the user from a page opened meanwhile, the offline page included.
    if (reason == 100 && pageName == u"Identification" && !Frame(u"frmOffLineTrd").Visible()) {
      HideFrames();
      pageName = u"Identification";
      ShowFrame(u"frmInfo");
      cmdWriteParameter_->SetEnabled(true);
    }
  } catch (...) {
  }
  if (waiter) {
    try {
      waiter();
    } catch (...) {
    }
    return;
  }
  // The end of a write or of a state read, or a note, does not wipe out an outcome the user has yet
  // to read; an answer that fills a page does.
  const bool fillsNoPage = reason == 0 || reason == 1;
  // Nor does the answer of a read that went out before the outcome was named.
  const bool readBeforeOutcome = read && read->id <= outcomeAfterRead_;
  if ((!fillsNoPage && !readBeforeOutcome) || outcome_.empty() || statusBar_->PanelText(4) != outcome_)
    statusBar_->SetPanelText(4, u"");
  // What the writes judged so far did stays named over the answer that judged the last of them.
  if (read && !writeOutcomes_.empty() && judged_) ShowOutcome(writeOutcomes_);
  judged_ = false;
}

void UserCntrl::ShowOutcome(const std::u16string& text) {
  outcome_ = text;
  outcomeAfterRead_ = 0;
  statusBar_->SetPanelText(4, text);
}

void UserCntrl::UpdateConnectionState(const std::u16string& text) {
  static constexpr std::u16string_view kOnline = u"<DTMInfo state='Online' />";
  if (IsStateText(text))
    connectionState =
        std::u16string_view(text).substr(0, kOnline.size()) == kOnline ? u"Connected" : u"Disconnected";
  const bool connected = connectionState == u"Connected";
  statusBar_->SetPanelText(1, connected ? u"Connected" : u"Disconnected");
  try {
    const std::u16string file = iconDirectory + (connected ? u"connected.ico" : u"no connection.ico");
    // A missing icon leaves the old picture beside the new text.
    if (std::filesystem::exists(com::ToUtf8(file))) statusBar_->Panel(1).icon = ui::Image{file, 16, 16};
  } catch (...) {
  }
}

void UserCntrl::HideFrames() {
  for (const FrameRow& row : kFrames) Frame(row.frame).SetVisible(false);
  Tabs(u"SSTabOffLineTrd").SetTab(0);
}

void UserCntrl::StopTimers() {
  for (int n = 1; n <= 12; ++n)
    TimerNamed(u"TimerTrd" + com::FormatDecimal(n) + u"View").SetTimerEnabled(false);
}

void UserCntrl::ShowFrame(const std::u16string& name) {
  Frame(name).SetVisible(true);
}

bool UserCntrl::SendRead(const std::u16string& code) {
  replyText.clear();
  if (!uiServices_) return false;
  // Widened first: any 32-bit code times 100 fits a 64-bit long, so no code poses as a page's answer.
  const long answer = static_cast<long>(com::ParseDecimalLenient(code)) * 100;
  const std::int64_t id = IsPageAnswer(answer) ? NextReadId() : 0;
  const std::u16string named = id ? WithRequestId(lastRequest, com::FormatDecimal(id)) : std::u16string();
  if (!SUCCEEDED(uiServices_->RequestRead(code, named.empty() ? lastRequest : named, &replyText)))
    return false;
  // Held until its answer, or an answer of a later read, arrives: however many are out, each
  // answer finds its own read.
  if (!named.empty()) {
    pendingReads[id] = {answer, blockInstance, id, false, reopening_};
    lastReadId_ = id;
  }
  // A DTM that answers nothing (offline under a polling observe tab) leaves its reads out for good:
  // the oldest go, so that they do not pile up. An answer to one of them fills no page.
  while (pendingReads.size() > kMostPendingReads) pendingReads.erase(pendingReads.begin());
  return true;
}

bool UserCntrl::AskState(std::function<void()> then) {
  if (!uiServices_) return false;
  std::u16string reply;
  if (!SUCCEEDED(uiServices_->RequestRead(u"90", krg60ui::DocXML(NoneAttributes()), &reply))) return false;
  stateWaiters_.push_back(then ? std::move(then) : [] {});
  return true;
}

bool UserCntrl::SendPageRead(const std::u16string& code, std::function<void()> then) {
  if (!SendRead(code)) return false;
  statusBar_->SetPanelText(4, kReading);
  // The state read goes in the same handler, so no release of the DTM's communication comes between
  // the two: its answer tells whether the DTM was online when it took the page read. Sent after the
  // page read, its queued part is answered after the page.
  AskState([this, then = std::move(then)] {
    if (connectionState != u"Connected") ShowOutcome(kNotReadOffline);
    if (then) then();
  });
  return true;
}

std::u16string UserCntrl::BlockShown() const {
  if (const int input = AnalogInputNumber(pageName)) return com::FormatDecimal(input);
  if (const int output = AnalogOutputNumber(pageName)) return com::FormatDecimal(10 + output);
  return {};
}

void UserCntrl::ForgetOtherBlocks() {
  const std::u16string shown = BlockShown();
  std::erase_if(readBack, [&shown](const auto& entry) {
    return !entry.second.block.empty() && entry.second.block != shown;
  });
}

const UserCntrl::PendingRead* UserCntrl::ReadingAgain(const ui::Widget& field) const {
  const auto kept = readBack.find(&field);
  const std::int64_t shownAfter = kept == readBack.end() ? 0 : kept->second.lastReadSent;
  const std::u16string shown = BlockShown();
  for (const auto& [id, read] : pendingReads) {
    // A read that judges the control's own write asks nothing again for the user.
    if (id <= shownAfter || read.judges) continue;
    // A block page's answer fills its page only while its block shows.
    if (IsBlockPageAnswer(read.answer) && read.block != shown) continue;
    const auto filled = fieldsOfAnswer.find(read.answer);
    if (filled != fieldsOfAnswer.end() && filled->second.contains(&field)) return &read;
  }
  return nullptr;
}

bool UserCntrl::Judges(const PendingRead& read, const WriteCheck& check) {
  return read.id > check.lastReadBefore && read.answer == check.readCode * 100L && read.block == check.block;
}

const UserCntrl::Typed* UserCntrl::TypedFor(const ui::Widget& field) const {
  const auto found = typed.find(&field);
  if (found == typed.end()) return nullptr;
  const std::u16string& block = found->second.block;
  return block.empty() || block == BlockShown() ? &found->second : nullptr;
}

void UserCntrl::NoteTyped(const ui::Widget& field) {
  if (filling_ > 0) return;
  // The offline page keeps its unsaved edits its own way.
  if (std::find(offLineFields.begin(), offLineFields.end(), &field) != offLineFields.end()) return;
  typed[&field] = {lastReadId_, BlockShown()};
}

const UserCntrl::ReadBack* UserCntrl::KeptFor(const ui::Widget& field) const {
  const auto found = readBack.find(&field);
  if (found == readBack.end()) return nullptr;
  const std::u16string& block = found->second.block;
  return block.empty() || block == BlockShown() ? &found->second : nullptr;
}

std::optional<UserCntrl::PendingRead> UserCntrl::TakeAnsweredRead(long answer,
                                                                  const std::u16string& details) {
  try {
    const auto id = com::ParseDecimalStrict(RequestIdOf(details), 1, INT64_MAX);
    if (!id) return std::nullopt;
    const auto found = pendingReads.find(*id);
    if (found == pendingReads.end()) return std::nullopt;
    const PendingRead read = found->second;
    // The DTM answers in the order it was asked: the reads before this one are answered, or were
    // dropped, and no answer of theirs comes after this.
    pendingReads.erase(pendingReads.begin(), std::next(found));
    if (read.answer != answer) return std::nullopt;
    return read;
  } catch (...) {
    return std::nullopt;
  }
}

bool UserCntrl::SendWrite(const std::u16string& code, std::int64_t* sentId) {
  replyText.clear();
  if (!uiServices_) return false;
  // Named, so that the DTM's note of what it wrote, and the data set a save leaves, tell this
  // control's own writes from another's; and with the control's own name, so that the DTM does not
  // take this control's earlier writes for another writer's.
  const std::int64_t id = NextReadId();
  if (writerId_ == 0) writerId_ = NextReadId();
  std::u16string named = WithRequestId(lastRequest, com::FormatDecimal(id));
  if (!named.empty() && code != kOffLineSaveCode)
    named = WithRootAttribute(named, kWriterAttribute, com::FormatDecimal(writerId_));
  if (!SUCCEEDED(uiServices_->RequestWrite(code, named.empty() ? lastRequest : named, &replyText)))
    return false;
  if (named.empty()) return true;
  if (sentId) *sentId = id;
  if (code == kOffLineSaveCode) {
    pendingSave_ = id;
  } else {
    ownWrites_[id];
    while (ownWrites_.size() > kMostPendingReads) ownWrites_.erase(ownWrites_.begin());
  }
  return true;
}

com::ModuleClass ModuleClass() {
  com::ClassEntry entry;
  entry.clsid = kClassId;
  entry.progId = kProgId;
  entry.versionIndependentProgId = u"PrjKRG60PDTM.UserCntrl";
  entry.name = u"UserCntrl";
  return com::ModuleClass{std::move(entry), [](const IID& iid, void** out) -> HRESULT {
                            if (!out) return E_POINTER;
                            try {
                              com::ComPtr<UserCntrl> control(new UserCntrl());
                              return control->QueryInterface(iid, out);
                            } catch (...) {
                              return E_OUTOFMEMORY;
                            }
                          }};
}

}  // namespace krg60ui
