/*
 * Turns a status byte into its text and back from one constant table, and builds the selection
 * list from the same rows. A byte is looked up directly and falls back to a bare quality word when
 * it has no row; a text is looked up by walking the bytes in list order until one matches. That
 * order is computed once and drives both the reverse lookup and the list, so changing it can also
 * change which byte a repeated text gives.
 */
#include "krg60ui/codecs/status.h"

#include <algorithm>

#include "krg60ui/codecs/hex_text.h"
#include "ui/combo_box.h"

namespace krg60ui::mStatusProfibus {
namespace {

// One status byte and its full wording. The byte is held as a 32-bit signed number, the type the
// callers pass, so a value outside 0 to 255 simply matches no row instead of being cut down to one
// that does.
struct StatusRow {
  std::int32_t byte;
  const char16_t* text;
};

// Texts are stored whole: the device family's wording differs from a quality / sub-status / limit
// scheme in many places (abbreviations, double blanks), and the lists must match it exactly.
constexpr StatusRow kStatus[] = {
    {0x00, u"Bad & Non-specific"},
    {0x01, u"Bad & Non-specific & Low Limited"},
    {0x02, u"Bad & Non-specific & High Limited"},
    {0x03, u"Bad & Non-specific & Constant"},
    {0x04, u"Bad & Conf Error"},
    {0x05, u"Bad & Conf Error & Low Limited"},
    {0x06, u"Bad & Conf Error & High Limited"},
    {0x07, u"Bad & Conf Error & Constant"},
    {0x08, u"Bad & Not Connect"},
    {0x09, u"Bad & Not Connect & Low Limited"},
    {0x0A, u"Bad & Not Connect & High Limited"},
    {0x0B, u"Bad & Not Connect & Constant"},
    {0x0C, u"Bad & Device Failure"},
    {0x0D, u"Bad & Device Failure & Low Limited"},
    {0x0E, u"Bad & Device Failure & High Limited"},
    {0x0F, u"Bad & Device Failure & Constant"},
    {0x10, u"Bad & Sensor Failure"},
    {0x11, u"Bad & Sensor Failure & Low Limited"},
    {0x12, u"Bad & Sensor Failure & High Limited"},
    {0x13, u"Bad & Sensor Failure & Constant"},
    {0x14, u"Bad & No Communication With Last Value"},
    {0x15, u"Bad & No Comm. With Last Value & Low Limited"},
    {0x16, u"Bad & No Comm. With Last Value & High Limited"},
    {0x17, u"Bad & No Comm. With Last Value & Constant"},
    {0x18, u"Bad & No Communication No Usable Value"},
    {0x19, u"Bad & No Comm. No Usable Value & Low Limited"},
    {0x1A, u"Bad & No Comm. No Usable Value & High Limited"},
    {0x1B, u"Bad & No Comm. No Usable Value & Constant"},
    {0x1C, u"Bad & Out of Service"},
    {0x1D, u"Bad & Out of Service & Low Limited"},
    {0x1E, u"Bad & Out of Service & High Limited"},
    {0x1F, u"Bad & Out of Service & Constant"},
    {0x40, u"Uncertain & Non-specific"},
    {0x41, u"Uncertain & Non-specific & Low Limited"},
    {0x42, u"Uncertain & Non-specific & High Limited"},
    {0x43, u"Uncertain & Non-specific & Constant"},
    {0x44, u"Uncertain & Last Usable Value"},
    {0x45, u"Uncertain & Last Usable Value & Low Limited"},
    {0x46, u"Uncertain & Last Usable Value & High Limited"},
    {0x47, u"Uncertain & Last Usable Value & Constant"},
    {0x48, u"Uncertain & Substitute"},
    {0x49, u"Uncertain & Substitute & Low Limited"},
    {0x4A, u"Uncertain & Substitute & High Limited"},
    {0x4B, u"Uncertain & Substitute & Constant"},
    {0x4C, u"Uncertain & Initial Value"},
    {0x4D, u"Uncertain & Initial Value & Low Limited"},
    {0x4E, u"Uncertain & Initial Value & High Limited"},
    {0x4F, u"Uncertain & Initial Value & Constant"},
    {0x50, u"Uncertain & Sensor Conv. not Accurate"},
    {0x51, u"Uncertain & Sens Conv. N Accurate & Low Limited"},
    {0x52, u"Uncertain & Sens Conv. N Accurate & High Limited"},
    {0x53, u"Uncertain & Sens Conv. N Accurate & Constant"},
    {0x54, u"Uncertain & Eng Unit Range Violation"},
    {0x55, u"Uncertain & Eng Unit R Violation & Low Limited"},
    {0x56, u"Uncertain & Eng Unit R Violation & High Limited"},
    {0x57, u"Uncertain & Eng Unit R Violation & Constant"},
    {0x58, u"Uncertain & Sub-normal"},
    {0x59, u"Uncertain & Sub-normal & Low Limited"},
    {0x5A, u"Uncertain & Sub-normal & High Limited"},
    {0x5B, u"Uncertain & Sub-normal & Constant"},
    {0x5C, u"Uncertain & Config. Error"},
    {0x5D, u"Uncertain & Config. Error"},
    {0x5E, u"Uncertain & Config. Error"},
    {0x5F, u"Uncertain & Config. Error"},
    {0x60, u"Uncertain & Simulate Value"},
    {0x61, u"Uncertain & Simulate Value"},
    {0x62, u"Uncertain & Simulate Value"},
    {0x63, u"Uncertain & Simulate Value"},
    {0x64, u"Uncertain & Sensor Calibration"},
    {0x65, u"Uncertain & Sensor Calibration"},
    {0x66, u"Uncertain & Sensor Calibration"},
    {0x67, u"Uncertain & Sensor Calibration"},
    {0x80, u"Good (NC)"},
    {0x81, u"Good (NC) &  Low Limited"},
    {0x82, u"Good (NC) & High Limited"},
    {0x83, u"Good (NC) &  Constant"},
    {0x84, u"Good (NC) & Active Update Event"},
    {0x85, u"Good (NC) & Active & Low Limited"},
    {0x86, u"Good (NC) & Active  & High Limited"},
    {0x87, u"Good (NC) & Active  & Constant"},
    {0x88, u"Good (NC) & Active Advisory Alarm"},
    {0x89, u"Good (NC) & Active Advisory Alarm & Low Limited"},
    {0x8A, u"Good (NC) & Active Advisory Alarm & High Limited"},
    {0x8B, u"Good (NC) & Active Advisory Alarm & Constant"},
    {0x8C, u"Good (NC) & Active Critical Alarm"},
    {0x8D, u"Good (NC) & Active Critical Alarm & Low Limited"},
    {0x8E, u"Good (NC) & Active Critical Alarm & High Limited"},
    {0x8F, u"Good (NC) & Active Critical Alarm & Constant"},
    {0x90, u"Good (NC) & Unacknowledged Alarm"},
    {0x91, u"Good (NC) & Unacknowledged Alarm & Low Limited"},
    {0x92, u"Good (NC) & Unacknowledged Alarm & High Limited"},
    {0x93, u"Good (NC) & Unacknowledged Alarm & Constant"},
    {0x94, u"Good (NC) & Unacknowledged Advisory Alarm"},
    {0x95, u"Good (NC) & Unack Advisory Alarm & Low Limited"},
    {0x96, u"Good (NC) & Unack Advisory Alarm & High Limited"},
    {0x97, u"Good (NC) & Unack Advisory Alarm & Constant"},
    {0x98, u"Good (NC) & Unacknowledged Critical Alarm"},
    {0x99, u"Good (NC) & Unack Critical Alarm & Low Limited"},
    {0x9A, u"Good (NC) & Unack Critical Alarm & High Limited"},
    {0x9B, u"Good (NC) & Unack Critical Alarm & Constant"},
    {0xA0, u"Good (NC) & IFS"},
    {0xA1, u"Good (NC) & IFS"},
    {0xA2, u"Good (NC) & IFS"},
    {0xA3, u"Good (NC) & IFS"},
    {0xA4, u"Good (NC) & Maintenance Required"},
    {0xA5, u"Good (NC) & Maintenance Required"},
    {0xA6, u"Good (NC) & Maintenance Required"},
    {0xA7, u"Good (NC) & Maintenance Required"},
    {0xC0, u"Good (C) & Non-specific"},
    {0xC1, u"Good (C) & Non-specific & Low Limited"},
    {0xC2, u"Good (C) & Non-specific & High Limited"},
    {0xC3, u"Good (C) & Non-specific & Constant"},
    {0xC4, u"Good (C) & Initialization Acknowledge (IA)"},
    {0xC5, u"Good (C) & Init Acknowledge (IA) & Low Limited"},
    {0xC6, u"Good (C) & Init Acknowledge (IA) & High Limited"},
    {0xC7, u"Good (C) & Init Acknowledge (IA) & Constant"},
    {0xC8, u"Good (C) & Initialization Request (IR)"},
    {0xC9, u"Good (C) & Init Request (IR) & Low Limited"},
    {0xCA, u"Good (C) & Init Request (IR) & High Limited"},
    {0xCB, u"Good (C) & Init Request (IR) & Constant"},
    {0xCC, u"Good (C) & Not Invited (NI)"},
    {0xCD, u"Good (C) & Not Invited (NI) & Low Limited"},
    {0xCE, u"Good (C) & Not Invited (NI) & High Limited"},
    {0xCF, u"Good (C) & Not Invited (NI) & Constant"},
    {0xD0, u"Good (C) & Reserved"},
    {0xD1, u"Good (C) & Do Not Selected (NS) & Low Limited"},
    {0xD2, u"Good (C) & Not Selected (NS) & High Limited"},
    {0xD3, u"Good (C) & Not Selected (NS) & Constant"},
    {0xD4, u"Good (C) & Do Not Selected (DNS)"},
    {0xD5, u"Good (C) & Do Not Selected (DNS) & Low Limited"},
    {0xD6, u"Good (C) & Do Not Selected (DNS) & High Limited"},
    {0xD7, u"Good (C) & Do Not Selected (DNS) & Constant"},
    {0xD8, u"Good (C) & Local Override (LO)"},
    {0xD9, u"Good (C) & Local Override (LO) & Low Limited"},
    {0xDA, u"Good (C) & Local Override (LO) & High Limited"},
    {0xDB, u"Good (C) & Local Override (LO) & Constant"},
    {0xDC, u"Good (C) & Reserved"},
    {0xDD, u"Good (C) & Fail Safe Active (FSA) & Low Limited"},
    {0xDE, u"Good (C) & Fail Safe Active (FSA) & High Limited"},
    {0xDF, u"Good (C) & Fail Safe Active (FSA) & Constant"},
    {0xE0, u"Good (C) & Initiate Fail Safe (IFS)"},
    {0xE1, u"Good (C) & Initiate Fail Safe (IFS) & Low Limited"},
    {0xE2, u"Good (C) & Initiate Fail Safe(IFS) & High Limited"},
    {0xE3, u"Good (C) & Initiate Fail Safe(IFS) & Constant"},
};

// Scans the table from the start and returns the literal of the matching row, which lives as long
// as the program, or null when the byte has no row. StatusToText tests for that null; the code
// that walks ListOrder does not, and relies on each byte listed there having a row.
const char16_t* TextOf(std::int32_t byte) {
  const auto row = std::ranges::find(kStatus, byte, &StatusRow::byte);
  return row == std::end(kStatus) ? nullptr : row->text;
}

// The bytes in list order: each quality block by limit, then sub-status; then the sub-statuses whose
// text does not depend on the limit.
const std::vector<std::int32_t>& ListOrder() {
  // Built on the first call and shared by reference afterwards, so the order stays the same for
  // the life of the program. It holds 144 bytes: 124 from the four blocks and 20 from the two
  // loops after them.
  static const std::vector<std::int32_t> kOrder = [] {
    std::vector<std::int32_t> order;
    // Adds subStatuses * 4 consecutive byte values, but with the limit in the outer loop. The low
    // two bits are the limit and the bits above them the sub-status, so block(0x80, 7) gives 0x80,
    // 0x84 up to 0x98, then 0x81, 0x85 and so on, ending with 0x9B.
    const auto block = [&order](std::int32_t first, int subStatuses) {
      for (int limit = 0; limit < 4; ++limit)
        for (int sub = 0; sub < subStatuses; ++sub) order.push_back(first + sub * 4 + limit);
    };
    // The counts must stay within the rows of the table: 8 sub-statuses from 0x00 end at 0x1F, the
    // last row of that quality. A larger count would list bytes for which TextOf returns null.
    block(0x00, 8);  // Bad
    block(0x80, 7);  // Good (NC)
    block(0xC0, 9);  // Good (C)
    // Stops at 0x5B, because the sub-statuses from 0x5C on repeat one text for all four limits and
    // are added at the end.
    block(0x40, 7);  // Uncertain
    // Gives 0xA0, 0xA4, 0xA1, 0xA5 and so on. With the limit outermost, the lowest byte of each
    // repeated text comes first, which is what StatusToHex depends on.
    for (int limit = 0; limit < 4; ++limit)
      for (std::int32_t first : {0xA0, 0xA4}) order.push_back(first + limit);
    // The same pattern for three sub-statuses: 0x5C, 0x60, 0x64, then 0x5D, 0x61, 0x65, up to
    // 0x67. Each of these texts therefore appears four times in the list.
    for (int limit = 0; limit < 4; ++limit)
      for (std::int32_t first : {0x5C, 0x60, 0x64}) order.push_back(first + limit);
    return order;
  }();
  return kOrder;
}

}  // namespace

// Tries the exact row first and only then judges by range, so the short words appear just for
// bytes the table leaves out.
std::u16string StatusToText(std::int32_t status) {
  if (const char16_t* text = TextOf(status)) return text;
  // Reached for 0x20 to 0x3F, as 0x00 to 0x1F all have rows.
  if (status >= 0 && status < 64) return u"Bad";
  // Reached for 0x68 to 0x7F.
  if (status >= 64 && status < 128) return u"Uncertain";
  // Takes whatever is left: gaps such as 0x9C or 0xA8, the bytes from 0xE4 up, and also negative
  // numbers and values above 255.
  return u"Good (NC)";
}

// The comparison is exact, including case and the double blanks some rows carry, so the text has
// to come from StatusToText or the list unchanged. The first match wins: "Uncertain & Config.
// Error" gives "5C" although 0x5D to 0x5F share it, and "Good (C) & Reserved" gives "D0", not
// "DC".
std::u16string StatusToHex(const std::u16string& text) {
  for (std::int32_t byte : ListOrder())
    if (text == TextOf(byte)) return HexDigits(static_cast<std::uint32_t>(byte), 2);
  // Also the result for the bare "Bad" and "Uncertain", which no row carries; a caller has to
  // expect an empty text even for an entry picked from the list.
  return {};
}

// Built once from ListOrder and returned by reference, with positions 0 to 143 matching the
// positions of the bytes in that order.
const std::vector<std::u16string>& StatusListTexts() {
  static const std::vector<std::u16string> texts = [] {
    std::vector<std::u16string> list;
    for (std::int32_t byte : ListOrder()) list.emplace_back(TextOf(byte));
    // The two fallback words of StatusToText are added so that the list can show them too. "Good
    // (NC)" needs no extra entry, since it is already the text of 0x80.
    list.emplace_back(u"Bad");
    list.emplace_back(u"Uncertain");
    return list;
  }();
  return texts;
}

void FillStatusList(ui::ComboBox& list) {
  // Emptied first, so that filling the same list again does not double its entries.
  list.ResetContent();
  for (const std::u16string& text : StatusListTexts()) list.AddString(text);
}

}  // namespace krg60ui::mStatusProfibus
