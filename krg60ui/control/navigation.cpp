// The page tree, the tab handlers and the Graphic and Back buttons: each sets the page state,
// prepares the page and sends its read.
#include "com/text.h"
#include "krg60ui/control/user_cntrl.h"
#include "krg60ui/pages/pages.h"

namespace krg60ui {
namespace {

struct TreeRow {
  const char16_t* text;
  int parent;  // index of the parent node; 0 at the top level
  const char16_t* imageKey;
};

// Parents are counted from 1 in the order of these rows: "Blocks" names 1, "OnLine Parameterize",
// and "Factory" names 4, "Transducer". A parent must stand before its children, and inserting a
// row shifts the numbers of those below it as well as the fixed NodeAt(4) in OnNodeClick.
const TreeRow kTree[] = {
    {u"OnLine Parameterize", 0, u"window_list"},
    {u"Observe", 0, u"window_list"},
    {u"Blocks", 1, u"edittrash"},
    {u"Transducer", 3, u"forward2"},
    {u"Analog Input 1", 3, u"forward2"},
    {u"Analog Input 2", 3, u"forward2"},
    {u"Analog Input 3", 3, u"forward2"},
    {u"Analog Input 4", 3, u"forward2"},
    {u"Analog Input 5", 3, u"forward2"},
    {u"Analog Input 6", 3, u"forward2"},
    {u"Analog Input 7", 3, u"forward2"},
    {u"Analog Input 8", 3, u"forward2"},
    {u"Analog Input 9", 3, u"forward2"},
    {u"Analog Input 10", 3, u"forward2"},
    {u"Analog Output 1", 3, u"forward2"},
    {u"Analog Output 2", 3, u"forward2"},
    {u"LCD Config", 3, u"forward2"},
    {u"Factory", 4, u"browser8"},
    {u"Device Identification", 1, u"folder1"},
};

// "Analog Input 1".."Analog Input 10" gives 1..10, anything else 0; likewise for the outputs.
int NumberAfter(const std::u16string& text, std::u16string_view prefix, int last) {
  // A text that is only the prefix, with no number after it, is refused here too.
  if (text.size() <= prefix.size() || std::u16string_view(text).substr(0, prefix.size()) != prefix) return 0;
  const std::u16string number = text.substr(prefix.size());
  // The whole remainder is compared with each number's own spelling, so "10" is not taken for 1,
  // and "01" or "11" gives 0 for the inputs.
  for (int n = 1; n <= last; ++n)
    if (number == com::FormatDecimal(n)) return n;
  return 0;
}

}  // namespace

// Zero means the page is no analog input, which the click handlers use as their test.
int AnalogInputNumber(const std::u16string& pageName) {
  return NumberAfter(pageName, u"Analog Input ", 10);
}
int AnalogOutputNumber(const std::u16string& pageName) {
  return NumberAfter(pageName, u"Analog Output ", 2);
}

void UserCntrl::BuildTree() {
  for (const TreeRow& row : kTree)
    AddTreeNode(row.parent, row.parent ? u"4" : u"", row.text, row.imageKey, u"Biblio");
}

// Whether a node goes to the top level is decided by its text, not by the parent number, so
// renaming either root in kTree needs the same change here. The unnamed second argument has no
// effect.
void UserCntrl::AddTreeNode(int relative, const std::u16string&, const std::u16string& text,
                            const std::u16string& imageKey, const std::u16string& tag) {
  const bool topLevel = text == u"OnLine Parameterize" || text == u"Observe";
  tree_->labelEdit = 1;
  tree_->lineStyle = 1;
  if (topLevel)
    tree_->hideSelection = false;
  else
    tree_->style = 7;
  ui::TreeNode& node = tree_->AddNode(topLevel ? nullptr : tree_->NodeAt(relative), text);
  node.SetTag(tag);
  node.SetImageKey(imageKey);
}

// Resets the shared page state, then picks the page by the node's text and sends one read for it.
// While disconnected, any node leads to the offline transducer page instead.
void UserCntrl::OnNodeClick(ui::TreeNode& node) {
  const Navigating navigating(*this);
  try {
    const std::u16string& text = node.Text();
    // Both node and tab clicks raise this counter, so an answer that arrives after either one
    // finds a different number and no longer reruns this click.
    const unsigned navigation = ++navigations_;
    // The click acts on the state the DTM told last and reads it again with its request; when the
    // answer tells otherwise and the user has not moved on, the click runs again on the new state.
    const bool online = connectionState != u"Disconnected";
    // Reruns only if the connection changed between disconnected and not disconnected since the
    // click. The rerun takes a new number, which retires this callback. The node is held by
    // reference and must still exist when the answer comes.
    const auto again = [this, &node, navigation, online] {
      if (navigation == navigations_ && (connectionState != u"Disconnected") != online) OnNodeClick(node);
    };
    // Zero stands for nothing to read; a node that matches no branch below keeps it and ends
    // without a request.
    readCode = u"0";
    blockInstance = u"None";
    HideFrames();
    StopTimers();
    cmdBack_->SetEnabled(false);
    cmdSave_->SetEnabled(false);
    if (connectionState == u"Disconnected") {
      cmdSave_->SetEnabled(true);
      cmdWriteParameter_->SetEnabled(false);
      window_->Env().messageBoxes.Show(u"Device is Disconnected!", u"Information",
                                       ui::MB_OK | ui::MB_ICONINFORMATION);
      // Node 4 is "Transducer", so the selection follows the page shown, whichever node was
      // clicked.
      tree_->SelectNode(tree_->NodeAt(4));
      ShowFrame(u"frmOffLineTrd");
      AskState(again);
      // Read once; a read that could not be sent is tried again on the next click.
      if (!offLineReadSent) {
        // The result of the send is stored as the flag, so a failed send leaves it false and the
        // next click gets another attempt.
        readCode = u"91";
        offLineReadSent = SendRead(readCode);
      }
      return;
    }
    const int input = AnalogInputNumber(text);
    const int output = AnalogOutputNumber(text);
    // These three nodes share one page and one read.
    if (text == u"OnLine Parameterize" || text == u"Blocks" || text == u"Device Identification") {
      pageName = u"Identification";
      ShowFrame(u"frmInfo");
      cmdWriteParameter_->SetEnabled(true);
      readCode = u"1";
    } else if (text == u"Transducer") {
      pageName = u"Transducer";
      tabName = u"Trd 1";
      Tabs(u"SSTabTRD").SetTab(0);
      pages::FillTrdLists(*this, 1);
      ShowFrame(u"frmTrd");
      cmdWriteParameter_->SetEnabled(true);
      readCode = u"15";
    } else if (input > 0) {
      pageName = text;
      tabName = u"AI Basic Settings";
      pages::PrepareAI(*this, 0);
      ShowFrame(u"frmAI");
      Tabs(u"SSTabAI").SetTab(0);
      cmdWriteParameter_->SetEnabled(true);
      readCode = u"3";
      // Inputs use block numbers 1 to 10 and outputs continue after them, so "Analog Output 2"
      // becomes block 12.
      blockInstance = com::FormatDecimal(input);
    } else if (output > 0) {
      pageName = text;
      tabName = u"AO Basic Settings";
      pages::PrepareAO(*this, 0);
      ShowFrame(u"frmAO");
      Tabs(u"SSTabAO").SetTab(0);
      cmdWriteParameter_->SetEnabled(true);
      readCode = u"8";
      blockInstance = com::FormatDecimal(10 + output);
    } else if (text == u"Observe") {
      pageName = u"Observe";
      readCode = u"25";
      ShowFrame(u"frmTRDView");
      Tabs(u"SSTabTRDView").SetTab(0);
      // The view pages only display values, so writing stays off while the timer runs.
      cmdWriteParameter_->SetEnabled(false);
      ui::Timer& timer = TimerNamed(u"TimerTrd1View");
      timer.SetInterval(5000);
      timer.SetTimerEnabled(true);
    } else if (text == u"Factory") {
      pageName = u"Factory";
      tabName = u"Backup Restore";
      ShowFrame(u"frmFactory");
      Tabs(u"SSTabFactory").SetTab(0);
      cmdWriteParameter_->SetEnabled(true);
      readCode = u"44";
    } else if (text == u"LCD Config") {
      pageName = u"LCD";
      tabName = u"Monit1";
      ShowFrame(u"frmLCD");
      Tabs(u"SSTabLCD").SetTab(0);
      cmdWriteParameter_->SetEnabled(true);
      readCode = u"35";
      // The first monitor's lists are filled here because OnTabClick skips tab 0; the flag keeps
      // later visits from filling them again.
      if (!monitListsFilled[0]) {
        pages::FillMonitLists(*this, 1);
        monitListsFilled[0] = true;
      }
    }
    ForgetOtherBlocks();
    if (com::ParseDecimalLenient(readCode) == 0) return;
    // Built after the branches, when blockInstance holds the block of the chosen page.
    lastRequest = ReadRequest(blockInstance);
    SendPageRead(readCode, again);
  } catch (...) {
  }
}

// Maps the selected tab to a page name and a read code through tables in tab order, so adding or
// moving a tab means changing each table of that control. Most branches leave the read to the
// shared end; the LCD and factory branches send their own, without a block.
void UserCntrl::OnTabClick(const std::u16string& tabControl) {
  const Navigating navigating(*this);
  try {
    ++navigations_;
    const int tab = Tabs(tabControl).Tab();
    std::u16string code;
    if (tabControl == u"SSTabAI") {
      static const char16_t* const kNames[] = {u"AI Basic Settings", u"AI Alarm/Warning", u"AI Fail Safe",
                                               u"AI Simulate", u"AI Mode Block"};
      StopTimers();
      const int input = AnalogInputNumber(pageName);
      blockInstance = input ? com::FormatDecimal(input) : u"None";
      tabName = kNames[tab];
      pages::PrepareAI(*this, tab);
      // Five tabs take codes 3 to 7, so the third tab, "AI Fail Safe", reads 5; the output codes
      // start at 8.
      code = com::FormatDecimal(3 + tab);
    } else if (tabControl == u"SSTabAO" || tabControl == u"SSTabAOModeBlock") {
      readCode = u"0";
      StopTimers();
      // When the page is no analog output, the block set earlier is kept.
      if (const int output = AnalogOutputNumber(pageName)) blockInstance = com::FormatDecimal(10 + output);
      if (tabControl == u"SSTabAO") {
        static const int kCodes[] = {8, 9, 10, 11, 12};
        static const char16_t* const kNames[] = {u"AO Basic Settings", u"AO Mode Block - Man",
                                                 u"AO Fail Safe", u"AO Return from TRD", u"AO Simulate"};
        readCode = com::FormatDecimal(kCodes[tab]);
        pages::PrepareAO(*this, tab);
        tabName = kNames[tab];
        // The mode tab contains tabs of its own; going back to the first keeps them in step with
        // code 9, which both tables use for "AO Mode Block - Man".
        if (tab == 1) Tabs(u"SSTabAOModeBlock").SetTab(0);
        // "AO Return from TRD" is the one output tab on which writing is disabled.
        cmdWriteParameter_->SetEnabled(tab != 3);
      } else {
        static const int kCodes[] = {9, 13, 14};
        static const char16_t* const kNames[] = {u"AO Mode Block - Man", u"AO Mode Block - SP",
                                                 u"AO Mode Block - Remote"};
        cmdWriteParameter_->SetEnabled(true);
        readCode = com::FormatDecimal(kCodes[tab]);
        tabName = kNames[tab];
      }
      code = readCode;
    } else if (tabControl == u"SSTabTRD") {
      StopTimers();
      pageName = u"Transducer";
      tabName = u"Trd " + com::FormatDecimal(tab + 1);
      // The first tab's lists are filled when the tree node is clicked; the others are filled on
      // each visit.
      if (tab > 0) pages::FillTrdLists(*this, tab + 1);
      code = com::FormatDecimal(15 + tab);
    } else if (tabControl == u"SSTabTRDView") {
      // Tab order AI 1..AI 8, AI 9, AI10, AO 1, AO 2; the timers are numbered 1..8, 11, 12, 9, 10.
      static const int kCodes[] = {25, 26, 27, 28, 29, 30, 31, 32, 42, 43, 33, 34};
      // Codes and timers are looked up separately since neither follows the tab order: tab 8, AI
      // 9, reads 42 with TimerTrd11View, while tab 10, AO 1, reads 33 with TimerTrd9View.
      static const int kTimers[] = {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 9, 10};
      readCode = u"0";
      StopTimers();
      readCode = com::FormatDecimal(kCodes[tab]);
      ui::Timer& timer = TimerNamed(u"TimerTrd" + com::FormatDecimal(kTimers[tab]) + u"View");
      timer.SetInterval(5000);
      timer.SetTimerEnabled(true);
      code = readCode;
    } else if (tabControl == u"SSTabLCD") {
      // The monitor codes are not consecutive: the fourth tab reads 38 and the fifth 45, while the
      // last two tabs use 39 and 40.
      static const int kCodes[] = {35, 36, 37, 38, 45, 46, 47, 48, 49, 50, 39, 40};
      lastRequest = ReadRequest(u"None");
      readCode = u"0";
      StopTimers();
      pageName = u"LCD";
      readCode = com::FormatDecimal(kCodes[tab]);
      if (tab < 10) {
        tabName = u"Monit" + com::FormatDecimal(tab + 1);
        // Lists are filled on the first visit only, one flag for each monitor.
        if (tab > 0 && !monitListsFilled[tab]) {
          pages::FillMonitLists(*this, tab + 1);
          monitListsFilled[tab] = true;
        }
      } else if (tab == 10) {
        tabName = u"Switch";
        if (!switchListFilled) pages::FillLCDSwitchList(*this);
        switchListFilled = true;
      } else {
        tabName = u"Bargraph";
        if (!bargraphListFilled) pages::FillLCDBargraphList(*this);
        bargraphListFilled = true;
      }
      SendPageRead(readCode);
      return;
    } else if (tabControl == u"SSTabFactory") {
      static const char16_t* const kNames[] = {u"Backup Restore", u"GSD", u"Factory Reset"};
      lastRequest = ReadRequest(u"None");
      readCode = u"0";
      StopTimers();
      pageName = u"Factory";
      // All three factory tabs read the same code; only tabName tells them apart.
      readCode = u"44";
      tabName = kNames[tab];
      SendPageRead(readCode);
      return;
    }
    if (com::ParseDecimalLenient(code) != 0) {
      lastRequest = ReadRequest(blockInstance);
      SendPageRead(code);
    }
  } catch (...) {
    // A handler that fails ends quietly; the state set before stays.
  }
}

void UserCntrl::OnGraphicClick() {
  HideFrames();
  ShowFrame(u"frmAIGraphic");
  cmdBack_->SetEnabled(true);
  // The page name is saved before it is overwritten, as OnBackClick needs it to find the way back.
  graphicOf_ = pageName;
  pageName = u"AI1 Graphic";
}

void UserCntrl::OnBackClick() {
  HideFrames();
  StopTimers();
  cmdBack_->SetEnabled(false);
  if (pageName != u"AI1 Graphic") return;
  // Back restores the analog input page the graphic was opened from, so that its tabs, Write and
  // the re-read after a write keep working.
  pageName = AnalogInputNumber(graphicOf_) ? graphicOf_ : u"AI 1";
  // Only the state and the frame are restored; no read is sent here.
  tabName = u"AI Alarm/Warning";
  ShowFrame(u"frmAI");
}

}  // namespace krg60ui
