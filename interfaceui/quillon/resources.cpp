/*
 * Builds the dialog, the project name and the pictures in code on the first call of Resources(),
 * then hands out that same read-only object. The ids given to the edit box and the button are the
 * ones the view uses to read and recognise them.
 */
#include "interfaceui/quillon/resources.h"

#include "interfaceui/common/interface_edit_model.h"

namespace quillongui {

namespace {

ui::ResourceModule Build() {
  using ui::ControlKind;
  ui::ResourceModule module;
  // The label carries -1 because the view never addresses it.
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
  interfaceui::AddControlPictures(module, 79);
  return module;
}

}  // namespace

const ui::ResourceModule& Resources() {
  static const ui::ResourceModule module = Build();
  return module;
}

}  // namespace quillongui
