/*
 * Builds in code the dialogs, combo lists, pictures and name string that the control's views draw
 * on. Resources() runs Build once, and Build joins each set of list entries to its dialog by the
 * dialog id. The configuration view sends combo choices to the DTM as indexes, so the order in
 * which entries are added here is part of what the DTM receives. Control ids repeat between
 * dialogs (210 is a button in two of them) and mean something only together with their dialog.
 */
#include "interfaceui/jqx/resources.h"

#include <string>

#include "interfaceui/common/interface_edit_model.h"

namespace jqxgui {

// SlaveAddressLists adds the names in this order to a combo that is not sorted, so a combo index
// is also the index here: index 3 is "750-833" with ident number 0xB756. The bound 42 stands in
// the header as well; an entry too many does not compile, and one too few leaves a null name at
// the end. RD400 and OTHER carry no number.
const DeviceModel kDeviceModels[42] = {
    {"750-301", u"B7", u"50"},      {"750-303", u"B7", u"51"},   {"750-333", u"B7", u"54"},
    {"750-833", u"B7", u"56"},      {"752-323", u"B7", u"60"},   {"2000T", u"04", u"C2"},
    {"Cerabar S", u"15", u"01"},    {"CPV DI01", u"00", u"C9"},  {"KCA33", u"0D", u"CA"},
    {"Deltapilot S", u"15", u"03"}, {"KDE33", u"09", u"05"},     {"ET200B-8RO", u"00", u"03"},
    {"ET200L 16DO", u"80", u"28"},  {"KFA33", u"08", u"99"},     {"KFB33", u"08", u"98"},
    {"KFC33", u"0D", u"CB"},        {"KFD33", u"08", u"97"},     {"KIA33", u"08", u"96"},
    {"KIB33", u"0E", u"10"},        {"KLA29", u"09", u"06"},     {"KLB33", u"08", u"95"},
    {"KLC1_0", u"0E", u"9B"},       {"MTL8502", u"07", u"2D"},   {"PA-110", u"08", u"9C"},
    {"PA-200", u"06", u"64"},       {"PDP22-FBP", u"08", u"2D"}, {"RD400", u"", u""},
    {"SC202-P", u"07", u"84"},      {"TF12", u"04", u"C4"},      {"TMT184", u"15", u"07"},
    {"KTA33", u"09", u"04"},        {"KTB33", u"08", u"9A"},     {"LX624", u"0B", u"97"},
    {"KMB30", u"0C", u"62"},        {"KRN40", u"0C", u"7A"},     {"KLN90", u"4E", u"3A"},
    {"KSM50", u"0C", u"63"},        {"KHW80", u"0C", u"64"},     {"KHX70", u"0C", u"65"},
    {"KHX70-MP", u"0C", u"66"},     {"KZR30", u"0C", u"61"},     {"OTHER", u"", u""},
};

namespace {

using ui::ControlKind;
// A drop-down list takes only a choice from its entries: nothing chosen is a possible state, free
// text is not.
constexpr std::uint32_t kDropList = ui::kStyleDropDownList | ui::kStyleVScroll;
constexpr std::uint32_t kEditStyle = ui::kStyleBorder | ui::kStyleAutoHScroll;

// Each control is given as id, kind, text, rectangle and style, the rectangle being left, top,
// width and height.
ui::DialogTemplate ConfigDialog() {
  return {kConfigDialog,
          316,
          180,
          u"MS Shell Dlg",
          8,
          {
              {208, ControlKind::Static, u"Serial Port", {19, 28, 44, 9}, 0},
              {209, ControlKind::Static, u"Mode", {19, 49, 37, 8}, 0},
              {kSerialPortCombo, ControlKind::ComboBox, u"", {81, 26, 81, 12}, kDropList},
              {kModeCombo, ControlKind::ComboBox, u"", {81, 47, 81, 12}, kDropList | ui::kStyleSorted},
              {kConfigureButton, ControlKind::Button, u"Configure", {18, 102, 261, 17}, 0},
              {211, ControlKind::Static, u"KDT20-P Address", {19, 69, 59, 9}, 0},
              {212, ControlKind::Static, u"Slot Time", {173, 28, 44, 9}, 0},
              {213, ControlKind::Static, u"Connect Time", {173, 50, 44, 9}, 0},
              {kAddressEdit, ControlKind::Edit, u"", {81, 68, 81, 12}, kEditStyle},
              {kSlotTimeEdit, ControlKind::Edit, u"", {218, 26, 73, 11}, kEditStyle},
              {kConnectTimeEdit, ControlKind::Edit, u"", {219, 47, 72, 12}, kEditStyle},
          }};
}

// The labels and group boxes share the id -1, so they cannot be told apart by id; the controls a
// view works with have a constant each.
ui::DialogTemplate SlaveAddressDialog() {
  return {
      kSlaveAddressDialog,
      417,
      275,
      u"MS Shell Dlg",
      8,
      {
          {-1, ControlKind::GroupBox, u"Device Address", {18, 83, 351, 111}, 0},
          {-1, ControlKind::Static, u"Higher (HH)", {209, 136, 38, 8}, 0},
          {-1, ControlKind::Static, u"Lower (LL)", {209, 153, 35, 10}, 0},
          {-1, ControlKind::Static, u"Device", {199, 102, 38, 17}, 0},
          {-1, ControlKind::Static, u"Actual  Address", {26, 116, 59, 8}, 0},
          {-1, ControlKind::Static, u"New Address", {26, 130, 42, 8}, 0},
          {-1, ControlKind::Static, u"Before changing the slave address:", {15, 17, 169, 10}, 0},
          {-1,
           ControlKind::Static,
           u"- Make sure that slave is not in data exchange with Class 1 Profibus-DP Master",
           {15, 33, 315, 11},
           0},
          {-1, ControlKind::Static, u"- Disconnect the KDT20-P Comm DTM", {15, 44, 358, 11}, 0},
          {-1,
           ControlKind::Static,
           u"- If device is not in the list, enter with the slave Identifier Number",
           {15, 55, 335, 9},
           0},
          {kModelCombo, ControlKind::ComboBox, u"", {236, 99, 94, 13}, kDropList},
          {kIdentHighEdit, ControlKind::Edit, u"", {261, 136, 75, 12}, kEditStyle},
          {kIdentLowEdit, ControlKind::Edit, u"", {260, 153, 75, 12}, kEditStyle},
          {kActualAddressCombo, ControlKind::ComboBox, u"", {92, 113, 89, 12}, kDropList},
          {kNewAddressCombo, ControlKind::ComboBox, u"", {92, 130, 89, 12}, kDropList},
          {kChangeAddressButton, ControlKind::Button, u"Change Address", {19, 199, 71, 16}, 0},
          {-1, ControlKind::GroupBox, u"Identifier Number (0xHHLL)", {199, 122, 150, 66}, 0},
          {-1, ControlKind::Static, u"This option is only used for \"Other\" device", {204, 172, 134, 10}, 0},
      }};
}

// Single selection matches the view, which changes one DTM at a time, and the selected row stays
// visible while the focus is in the address edit. The status edit is read-only for the user, but
// the view still writes its messages there.
ui::DialogTemplate DtmAddressDialog() {
  return {kDtmAddressDialog,
          433,
          243,
          u"MS Shell Dlg",
          8,
          {
              {kDtmList,
               ControlKind::ListView,
               u"",
               {18, 32, 376, 96},
               ui::kStyleReportView | ui::kStyleSingleSelect | ui::kStyleShowSelAlways | ui::kStyleBorder},
              {-1, ControlKind::Static, u"New Address", {19, 142, 45, 9}, 0},
              {kNewDtmAddressEdit, ControlKind::Edit, u"", {74, 140, 94, 15}, kEditStyle},
              {kRefreshButton, ControlKind::Button, u"Refresh", {175, 159, 77, 15}, 0},
              {kStatusEdit, ControlKind::Edit, u"", {74, 161, 94, 15}, kEditStyle | ui::kStyleReadOnly},
              {-1, ControlKind::Static, u"DTM Address:", {19, 14, 90, 8}, 0},
              {kChangeDtmAddressButton, ControlKind::Button, u"Change DTM Address", {175, 141, 77, 15}, 0},
              {-1, ControlKind::Static, u"Status", {18, 161, 45, 9}, 0},
              {kDtmConfigureButton, ControlKind::Button, u"Configure", {15, 183, 236, 17}, 0},
          }};
}

// The configuration view sends the index, not the text: COM1 goes out as 0 and COM100 as 99.
// Sorting this combo would put COM10 ahead of COM2 and shift the numbers.
std::vector<ui::DialogInitEntry> ConfigLists() {
  std::vector<ui::DialogInitEntry> entries;
  for (int port = 1; port <= 100; ++port)
    entries.push_back({kSerialPortCombo, ui::kCbAddString, "COM" + std::to_string(port)});
  // The mode combo is sorted, and these two are already in alphabetical order: LOCAL is 0 and
  // NETWORK is 1. A further mode would be placed by its name and could renumber them.
  entries.push_back({kModeCombo, ui::kCbAddString, "LOCAL"});
  entries.push_back({kModeCombo, ui::kCbAddString, "NETWORK"});
  return entries;
}

std::vector<ui::DialogInitEntry> SlaveAddressLists() {
  std::vector<ui::DialogInitEntry> entries;
  for (const DeviceModel& model : kDeviceModels)
    entries.push_back({kModelCombo, ui::kCbAddString, model.name});
  // Starting at 0 without gaps keeps index and address equal; both combos get the 127 entries 0 to
  // 126.
  for (int combo : {kActualAddressCombo, kNewAddressCombo})
    for (int address = 0; address <= 126; ++address)
      entries.push_back({combo, ui::kCbAddString, std::to_string(address)});
  return entries;
}

ui::ResourceModule Build() {
  ui::ResourceModule module;
  module.AddDialog(ConfigDialog());
  module.AddDialog(SlaveAddressDialog());
  module.AddDialog(DtmAddressDialog());
  module.AddDialogInit(kConfigDialog, ConfigLists());
  module.AddDialogInit(kSlaveAddressDialog, SlaveAddressLists());
  module.AddString(100, u"JQXDTMGUI");
  interfaceui::AddControlPictures(module, 75);
  return module;
}

}  // namespace

// The module is built on the first call and shared by later ones; C++ lets only one thread run the
// initialiser.
const ui::ResourceModule& Resources() {
  static const ui::ResourceModule module = Build();
  return module;
}

}  // namespace jqxgui
