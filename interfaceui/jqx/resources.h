// The resources of JQXDTMGUI: the three view dialogs with their combo lists, the pictures and the
// project name, and the device model table of the slave-address view.
#pragma once

#include <string>

#include "ui/dialog.h"

namespace jqxgui {

inline constexpr int kConfigDialog = 201;
inline constexpr int kSlaveAddressDialog = 202;
inline constexpr int kDtmAddressDialog = 203;

// Dialog 201
inline constexpr int kSerialPortCombo = 201;
inline constexpr int kModeCombo = 202;
inline constexpr int kConfigureButton = 210;
inline constexpr int kAddressEdit = 219;
inline constexpr int kSlotTimeEdit = 220;
inline constexpr int kConnectTimeEdit = 221;

// Dialog 202
inline constexpr int kModelCombo = 212;
inline constexpr int kIdentHighEdit = 213;
inline constexpr int kIdentLowEdit = 214;
inline constexpr int kActualAddressCombo = 215;
inline constexpr int kNewAddressCombo = 216;
inline constexpr int kChangeAddressButton = 217;

// Dialog 203
inline constexpr int kDtmList = 218;
inline constexpr int kNewDtmAddressEdit = 205;
inline constexpr int kRefreshButton = 203;
inline constexpr int kStatusEdit = 206;
inline constexpr int kChangeDtmAddressButton = 210;
inline constexpr int kDtmConfigureButton = 211;

struct DeviceModel {
  const char* name;
  // Two upper-case hex digits each; empty for the models whose number the user types.
  const char16_t* high;
  const char16_t* low;
};
// The device model list in combo order.
extern const DeviceModel kDeviceModels[42];

const ui::ResourceModule& Resources();

}  // namespace jqxgui
