// What QuillonDTM says about itself: class ids, names, the settings table and its documents.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "com/guid.h"

namespace quillon {

inline constexpr CLSID kClassId = com::MakeGuid("158ABA5C-CC52-4C73-8131-6E36D8AD4EF6");
inline constexpr std::u16string_view kLibraryName = u"QuillonDTM";
inline constexpr std::u16string_view kModelName = u"Quillon";
inline constexpr std::u16string_view kDefaultTag = u"Quillon";
inline constexpr std::u16string_view kChannelId = u"Profibus Channel";
inline constexpr std::u16string_view kBusCategory = u"036D1499-387B-11D4-86E1-00E0987270B9";
inline constexpr std::u16string_view kBusCategoryName = u"Profibus DP/V1";
inline constexpr std::u16string_view kControlProgId = u"QuillonDTMGUI.ATLQuillon";
// The one named item: the interface name.
inline constexpr std::u16string_view kNomeBluetooth = u"NOMEBLUETOOTH";

// The settings of m_dtmVariables in registration order (after the tag): repository key, exported
// name (empty: not exported), default.
struct SettingRow {
  std::u16string_view key;
  std::u16string_view exportedName;
  std::u16string_view defaultValue;
};
inline constexpr std::size_t kSettingCount = 8;
inline constexpr std::array<SettingRow, kSettingCount> kSettings{{
    {u"m_dtmVariables.m_oSerialPort", u"SerialPort", u"2"},
    {u"m_dtmVariables.m_oInterface", u"Interface", u"NomeBluetooth"},
    {u"m_dtmVariables.m_oHiIdentNumber", u"", u""},
    {u"m_dtmVariables.m_oLoIdentNumber", u"", u""},
    {u"m_dtmVariables.m_oNewAddDevice", u"", u""},
    {u"m_dtmVariables.m_oQuillonAdd", u"QuillonAdd", u"2"},
    {u"m_dtmVariables.m_oSlotTime", u"SlotTime", u"3000"},
    {u"m_dtmVariables.m_oConnectTime", u"ConnectTime", u"30000"},
}};
// Rows of kSettings by role.
inline constexpr std::size_t kSerialPort = 0, kInterface = 1, kQuillonAdd = 5, kSlotTime = 6,
                             kConnectTime = 7;
// Export and import order.
inline constexpr std::array<std::size_t, 5> kExported{kSerialPort, kInterface, kQuillonAdd, kSlotTime,
                                                      kConnectTime};

std::u16string InformationTemplate();
std::u16string LocalizationDocument();

}  // namespace quillon
