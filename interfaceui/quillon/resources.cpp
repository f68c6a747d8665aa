#include "interfaceui/quillon/resources.h"

#include "interfaceui/common/interface_edit_model.h"

namespace quillongui {

namespace {

ui::ResourceModule Build() {
  using ui::ControlKind;
  ui::ResourceModule module;
  module.AddDialog(
      {kBluetoothNameDialog,
       316,
       180,
       u"MS Shell Dlg",
       8,
       {
           {-1, ControlKind::Static, u"Nome Bluetooth", {23, 42, 52, 8}, 0},
           {kNameEdit,
            ControlKind::Edit,
            u"",
            {83, 38, 176, 14},
            ui::kStyleBorder | ui::kStyleTabStop | ui::kStyleAutoHScroll},
           {kConfigureButton, ControlKind::Button, u"Configure", {25, 72, 235, 21}, ui::kStyleTabStop},
       }});
  module.AddString(kProjectNameString, u"QuillonDTMGUI");
  module.AddImage(interfaceui::kToolboxBitmap, {u"bitmap 102", 16, 16});
  module.AddImage(interfaceui::kLogoBitmap, {u"bitmap 204", 302, 75});
  module.AddImage(interfaceui::kBannerBitmap, {u"bitmap 205", 1329, 79});
  module.AddImage(interfaceui::kTreeToggleIcon, {u"icon 209", 16, 16});
  module.AddImage(interfaceui::kOfflineIcon, {u"icon 211", 32, 32});
  module.AddImage(interfaceui::kViewIcon, {u"icon 206", 32, 32});
  return module;
}

}  // namespace

const ui::ResourceModule& Resources() {
  static const ui::ResourceModule module = Build();
  return module;
}

}  // namespace quillongui
