// The display page frmLCD: ten monitor lines, the display switch and the bargraph (answers
// 3500..3800, 4500..5000, 3900, 4000; write codes 24..29, 33..38). A monitor's relative-index
// list follows its block choice; "User Index" takes the number typed beside it.
#include "com/text.h"
#include "krg60ui/codecs/code_table.h"
#include "krg60ui/codecs/enumeration.h"
#include "krg60ui/codecs/fields.h"
#include "krg60ui/codecs/hex_text.h"
#include "krg60ui/pages/page_support.h"

namespace krg60ui::pages {
namespace {

// Runs the display page: ten like monitor tabs, described by a table of field numbers and write
// codes, and two tabs with a single list each. BuildDisplay creates the fields and hooks the lists
// together, so that a block choice refills the relative-index list and an index choice shows or
// hides the number box. The Fill functions load the fixed lists, ShowDisplay puts a reply into one
// tab and keeps its hex, and EncodeDisplay turns the tab named by the control back into a request.
// Unchanged fields return their kept hex; text that cannot be converted ends in a RefusedValue.
struct Monitor {
  int numberLabel, numberBox, elementBox, mnemonicBox, writeCode;
};

// Indexed by monitor, 0 to 9, the same number as the tab page and the index in the list names. The
// write codes jump from 27 to 33 because EncodeDisplay uses 28 for the switch and 29 for the
// bargraph.
constexpr Monitor kMonitors[10] = {
    {137, 114, 131, 132, 24}, {136, 112, 128, 127, 25}, {135, 110, 133, 134, 26}, {129, 106, 108, 109, 27},
    {112, 11, 39, 38, 33},    {126, 42, 36, 41, 34},    {142, 55, 43, 44, 35},    {149, 58, 56, 57, 36},
    {57, 89, 87, 88, 37},     {94, 92, 90, 91, 38}};

// FillRelIndexList compares against these texts and BlockToHex converts them, so a text changed
// here has to change there too.
constexpr std::initializer_list<const char16_t*> kBlocks = {
    u"Physical",       u"Transducer",      u"Analog Input 1",  u"Analog Input 2", u"Analog Input 3",
    u"Analog Input 4", u"Analog Input 5",  u"Analog Input 6",  u"Analog Input 7", u"Analog Input 8",
    u"Analog Input 9", u"Analog Input 10", u"Analog Output 1", u"Analog Output 2"};

constexpr std::u16string_view kUserIndex = u"User Index";

// Builds the name of one element of a control array: "cmbDecimalPointMonit" with 3 gives
// "cmbDecimalPointMonit(3)".
std::u16string Member(const char16_t* array, int index) {
  return array + (u"(" + com::FormatDecimal(index) + u")");
}
// Labels are numbered by the table, not by the monitor: monitor 0 gives "lbArray(137)".
std::u16string NumberLabel(int i) {
  return u"lbArray(" + com::FormatDecimal(kMonitors[i].numberLabel) + u")";
}

// Offers the indexes that fit the chosen block. An empty or unknown block text matches no branch
// and leaves the list as it was. "Output." with its dot differs from the analog input's "Output"
// on purpose of conversion: RelIndexHex passes on the text alone, without the block.
void FillRelIndexList(UserCntrl& control, int i) {
  const std::u16string block = control.Combo(Member(u"cmbFunctionBlockMonit", i)).Text();
  ui::ComboBox& list = control.Combo(Member(u"cmbRelativeIndexMonit", i));
  if (block == u"Transducer")
    Fill(list, {u"Target Mode", u"Primary Value 1", u"Primary Value 2", u"Primary Value 3",
                u"Primary Value 4", u"Primary Value 5", u"Primary Value 6", u"Primary Value 7",
                u"Primary Value 8", u"Primary Value 9", u"Primary Value 10", u"User Index"});
  else if (block == u"Analog Output 1" || block == u"Analog Output 2")
    Fill(list, {u"Target Mode", u"SP", u"Readback", u"Output.", u"User Index"});
  else if (AnalogInputNumber(block))
    Fill(list, {u"Target Mode", u"Output", u"User Index"});
  else if (block == u"Physical")
    Fill(list, {u"User Index"});
}

// Shows the number box and its label while "User Index" is chosen. Hiding does not clear the box,
// so its text and kept bytes survive a change of choice and back.
void ApplyNumberFieldRule(UserCntrl& control, int i) {
  const bool user = control.Combo(Member(u"cmbRelativeIndexMonit", i)).Text() == kUserIndex;
  control.Caption(NumberLabel(i)).SetVisible(user);
  control.Txt(kMonitors[i].numberBox).SetVisible(user);
}

// The mnemonic is 16 bytes: up to 16 characters as 8-bit codes, padded with zero bytes. A longer
// one is refused rather than cut, so that the display shows what was typed.
constexpr std::size_t kMnemonicLength = 16;
// Empty text gives empty hex, which EncodeDisplay passes to Required. "FLOW" becomes "464C4F57"
// and twelve zero bytes, 32 digits in all; 17 characters are refused before any conversion.
std::u16string MnemonicToHex(const std::u16string& text) {
  if (text.empty()) return {};
  if (text.size() > kMnemonicLength)
    throw RefusedValue{u"Mnemonic",
                       u"is longer than " + com::FormatDecimal(kMnemonicLength) + u" characters"};
  return DeviceString(text, u"Mnemonic").substr(0, 2 * kMnemonicLength);
}

// One byte as the box shows it: one or two hex digits, or "Whole Structure" for FF.
std::u16string ElementToHex(const std::u16string& text) {
  // Tested first, because the length check below would refuse a text this long.
  if (text == u"Whole Structure") return u"FF";
  // "A" gives "0A" and "1F" stays "1F"; empty text, three digits or a character that is not hex is
  // refused.
  const auto element = text.empty() || text.size() > 2 ? std::nullopt : ParseHexNumber(text);
  if (!element)
    throw RefusedValue{u"Structure Element",
                       u"\"" + text + u"\" is no element (hex 00 to FF, or Whole Structure)"};
  return HexDigits(*element, 2);
}

// Gives the four hex digits of the index from two fields: the list, or the number box when the
// list says "User Index".
std::u16string RelIndexHex(UserCntrl& control, int i) {
  ui::ComboBox& list = control.Combo(Member(u"cmbRelativeIndexMonit", i));
  const std::u16string choice = list.Text();
  const auto kept = Kept(control, list, u"Relative Index");
  // An untouched list is enough for a named index. For "User Index" the box has to be untouched as
  // well: if the list stays and the number changes to 300, the kept bytes are stale and the code
  // goes on to the conversion.
  if (kept && (choice != kUserIndex || Kept(control, control.Txt(kMonitors[i].numberBox), u"Number")))
    return *kept;
  if (choice != kUserIndex) {
    std::u16string chosen =
        Required(choice.empty() ? u"" : mFunctions::RelIndexToHex(choice), u"Relative Index");
    NoteWritten(control, list, u"Relative Index", chosen);
    return chosen;
  }
  // The typed whole number; a relative index is two bytes.
  const ui::Edit& box = control.Txt(kMonitors[i].numberBox);
  // The limits are those of four hex digits: 300 becomes "012C", 65535 becomes "FFFF", and 65536
  // is refused.
  const auto number = com::ParseDecimalStrict(box.Text(), 0, 0xFFFF);
  if (!number) throw RefusedValue{u"Number", u"\"" + box.Text() + u"\" is no relative index (0 to 65535)"};
  std::u16string typed = HexDigits(static_cast<std::uint32_t>(*number), 4);
  NoteWritten(control, box, u"Number", typed);
  return typed;
}

}  // namespace

void BuildDisplay(UserCntrl& control) {
  ui::TabControl& tabs = control.Tabs(u"SSTabLCD");
  for (int i = 0; i < 10; ++i) {
    const Monitor& monitor = kMonitors[i];
    ui::Panel& page = tabs.Page(i);
    ui::ComboBox& block = control.AddCombo(page, Member(u"cmbFunctionBlockMonit", i), false);
    // Change still notes the user's pick first.
    block.onClick = [&control, i] { FillRelIndexList(control, i); };
    // The captures copy both handlers before the assignment replaces onChange, so `typed` is the
    // handler AddCombo installed. Assigning onClick after this line would leave an outdated copy
    // in `click`.
    block.onChange = [typed = block.onChange, click = block.onClick] {
      typed();
      click();
    };
    ui::ComboBox& relIndex = control.AddCombo(page, Member(u"cmbRelativeIndexMonit", i), false);
    relIndex.onClick = [&control, i] { ApplyNumberFieldRule(control, i); };
    // Chained the same way: the earlier handler runs first, then the number field follows the new
    // choice.
    relIndex.onChange = [typed = relIndex.onChange, click = relIndex.onClick] {
      typed();
      click();
    };
    // Label and box start hidden, and ApplyNumberFieldRule reveals them once "User Index" is
    // chosen.
    control.AddCaption(page, NumberLabel(i), u"Number").SetVisible(false);
    control.AddTxt(page, monitor.numberBox).SetVisible(false);
    control.AddTxt(page, monitor.elementBox);
    control.AddTxt(page, monitor.mnemonicBox);
    control.AddCombo(page, Member(u"cmbDecimalPointMonit", i), false);
    control.AddCombo(page, Member(u"cmbAlphaNumFieldMonit", i), false);
  }
  control.AddCombo(tabs.Page(10), u"cmbLCDSwitch", false);
  control.AddCombo(tabs.Page(11), u"cmbLCDBargraph", false);
}

// `monitor` counts from 1 here, while the other functions count from 0. The relative-index list is
// left out because its content depends on the chosen block.
void FillMonitLists(UserCntrl& control, int monitor) {
  const int i = monitor - 1;
  Fill(control.Combo(Member(u"cmbFunctionBlockMonit", i)), kBlocks);
  Fill(control.Combo(Member(u"cmbDecimalPointMonit", i)), {u"1", u"2", u"3", u"4"});
  Fill(control.Combo(Member(u"cmbAlphaNumFieldMonit", i)), {u"False", u"True"});
}

void FillLCDSwitchList(UserCntrl& control) {
  Fill(control.Combo(u"cmbLCDSwitch"), {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"10"});
}

void FillLCDBargraphList(UserCntrl& control) {
  Fill(control.Combo(u"cmbLCDBargraph"), {u"False", u"True"});
}

// Monitors 0..9, then 10 the switch and 11 the bargraph.
void ShowDisplay(UserCntrl& control, int tab, const Reply& reply) {
  // Display values are 16-bit numbers.
  const auto number16 = [&reply](const char16_t* tag) {
    // A number above 0xFFFF ends the showing of this reply, and fields set before it keep their
    // new content. Otherwise the upper half of the range turns negative: 65535 is returned as -1.
    const std::int32_t value = reply.Number(tag);
    if (value > 0xFFFF) throw RenderEnd{};
    return static_cast<std::int16_t>(value);
  };
  // Keeps the reply's own hex rather than a conversion of the text, so an untouched list is
  // written back as received.
  const auto show = [&control, &reply](ui::ComboBox& list, const std::u16string& text, const char16_t* tag) {
    Select(list, text);
    Keep(control, list, reply.Value(tag));
  };
  // Tabs 10 and 11 have to return before kMonitors is indexed, since the table ends at 9.
  if (tab == 10)
    return show(control.Combo(u"cmbLCDSwitch"), mEnumeration::LCDSwitchToText(number16(u"LCDSwitch")),
                u"LCDSwitch");
  if (tab == 11)
    return show(control.Combo(u"cmbLCDBargraph"), mEnumeration::BargraphToText(number16(u"LCDBargraph")),
                u"LCDBargraph");
  const Monitor& monitor = kMonitors[tab];
  show(control.Combo(Member(u"cmbFunctionBlockMonit", tab)),
       mEnumeration::BlockToText(number16(u"LCDFunctionBlock")), u"LCDFunctionBlock");
  std::int32_t index = 0;
  mFunctions::HexToWord(reply.Value(u"LCDRelIndex"), index);
  show(control.Combo(Member(u"cmbRelativeIndexMonit", tab)), mEnumeration::RelIndexToText(index, {}),
       u"LCDRelIndex");
  // The box gets the number for every index, even a named one while it is hidden, so "012C" puts
  // 300 there. List and box keep the same bytes, which lets RelIndexHex compare either.
  control.Txt(monitor.numberBox).SetText(com::FormatDecimal(index));
  Keep(control, control.Txt(monitor.numberBox), reply.Value(u"LCDRelIndex"));
  const std::u16string element = reply.Value(u"LCDElement");
  // Reverses ElementToHex for FF; what is kept is the device's "FF", not the text.
  control.Txt(monitor.elementBox).SetText(element == u"FF" ? u"Whole Structure" : element);
  Keep(control, control.Txt(monitor.elementBox), element);
  mFunctions::DisplayVisibleString(reply.Value(u"LCDMnemonic"), control.Txt(monitor.mnemonicBox));
  Keep(control, control.Txt(monitor.mnemonicBox), reply.Value(u"LCDMnemonic"));
  const std::u16string point = reply.Value(u"LCDDecPoint");
  // Accepts the digit with or without a leading zero: "03" and "3" both show "3". Other values
  // leave `shown` empty, so no number is selected, though the bytes are still kept.
  static constexpr CodePair kPoints[] = {{1, u"01"}, {1, u"1"}, {2, u"02"}, {2, u"2"},
                                         {3, u"03"}, {3, u"3"}, {4, u"04"}, {4, u"4"}};
  std::u16string shown;
  for (const CodePair& pair : kPoints)
    if (point == pair.text) shown = com::FormatDecimal(pair.code);
  show(control.Combo(Member(u"cmbDecimalPointMonit", tab)), shown, u"LCDDecPoint");
  show(control.Combo(Member(u"cmbAlphaNumFieldMonit", tab)),
       mEnumeration::AlphaNumToText(number16(u"LCDAlphaNum")), u"LCDAlphaNum");
}

// Works from the caption of the current tab: "Switch", "Bargraph", or "Monit1" to "Monit10", which
// stand for the indexes 0 to 9. Another caption gives no request.
std::optional<WriteRequest> EncodeDisplay(UserCntrl& control) {
  if (control.tabName == u"Switch")
    return Request(28,
                   {Choice(control, control.Combo(u"cmbLCDSwitch"), mFunctions::LCDSwitchToHex, u"Switch")});
  if (control.tabName == u"Bargraph")
    return Request(
        29, {Choice(control, control.Combo(u"cmbLCDBargraph"), mFunctions::BargraphToHex, u"Bargraph")});
  for (int i = 0; i < 10; ++i) {
    if (control.tabName != u"Monit" + com::FormatDecimal(i + 1)) continue;
    const Monitor& monitor = kMonitors[i];
    const auto list = [&control, i](const char16_t* array, std::u16string (*toHex)(const std::u16string&),
                                    const char16_t* label) {
      return Choice(control, control.Combo(Member(array, i)), toHex, label);
    };
    // Does for text boxes what Choice does for lists: kept hex first, then the converted text.
    const auto box = [&control](int index, std::u16string (*toHex)(const std::u16string&),
                                const char16_t* label) {
      const ui::Edit& field = control.Txt(index);
      if (const auto kept = Kept(control, field, label)) return *kept;
      std::u16string typed = toHex(field.Text());
      // Empty hex is not noted as written, because Required still has to judge it.
      if (!typed.empty()) NoteWritten(control, field, label, typed);
      return typed;
    };
    // Element and relative index are encoded ahead of the list, so a refusal in one of them comes
    // before one in the other fields. In the request itself the order is block, index, element.
    const std::u16string element = box(monitor.elementBox, ElementToHex, u"Structure Element");
    const std::u16string relIndex = RelIndexHex(control, i);
    return Request(monitor.writeCode,
                   {list(u"cmbFunctionBlockMonit", mFunctions::BlockToHex, u"Function Block"), relIndex,
                    element, Required(box(monitor.mnemonicBox, MnemonicToHex, u"Mnemonic"), u"Mnemonic"),
                    list(u"cmbDecimalPointMonit", mFunctions::DecPointToHex, u"Decimal Point"),
                    list(u"cmbAlphaNumFieldMonit", mFunctions::AlphaNumToHex, u"Alphanumeric Field")});
  }
  return std::nullopt;
}

}  // namespace krg60ui::pages
