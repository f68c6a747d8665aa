// The resources of QuillonDTMGUI: the Bluetooth-name dialog, the pictures and the project name.
#pragma once

#include "ui/dialog.h"

namespace quillongui {

inline constexpr int kBluetoothNameDialog = 201;
inline constexpr int kNameEdit = 204;
inline constexpr int kConfigureButton = 210;
inline constexpr int kProjectNameString = 100;

const ui::ResourceModule& Resources();

}  // namespace quillongui
