/*
 * Writes a linearization table from a user request to the transducer block. TablePoints cuts the
 * attributes into points, DownloadLinearizationTable lays out the whole write sequence from them,
 * has it checked and only then sends it, and LinearizationAttributes describes the same attributes
 * and addresses as text. The order on the device matters: point count and type first, then
 * opening, the points and closing.
 */
#include "devicedtm/ksm/pages/linearization_download.h"

#include "com/text.h"
#include "devicedtm/family/page_engine.h"
#include "dtmbase/logger.h"
#include "timing/clock.h"

namespace ksm::pages {
namespace {

constexpr std::uint8_t kLinearizationType = 49;
constexpr std::uint8_t kNumberOfPoints = 54;
constexpr std::uint8_t kTableEntry = 55;
constexpr std::uint8_t kTableOperation = 58;
constexpr std::uint8_t kEntryValue = 60;
constexpr char16_t kByTable[] = u"01";
constexpr char16_t kOpenTable[] = u"01";
constexpr char16_t kCloseTable[] = u"03";
constexpr std::size_t kPointDigits = 16;
constexpr std::size_t kFirstPairAttribute = 2, kLastPairAttribute = 11, kLastPointAttribute = 12;

// Parentheses are needed here: with braces the count would be taken as a character and the string
// would have two characters instead of 32.
const std::u16string kNoAttribute(2 * kPointDigits, u'1');
const std::u16string kNoPoint(kPointDigits, u'1');

// The entry is the zero-based point number as two hex digits: point 1 gives 00, point 17 gives 10
// and point 21 gives 14.
std::u16string Entry(std::size_t point) {  // point 1 .. 21
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  const std::size_t n = point - 1;
  return {kDigits[n / 16], kDigits[n % 16]};
}

}  // namespace

// Returns nothing if a pair attribute that is taken has fewer than 16 digits, so the caller can
// refuse the whole table.
std::optional<std::vector<TablePoint>> TablePoints(const UIRequest& request) {
  std::vector<TablePoint> points;
  for (std::size_t a = kFirstPairAttribute; a <= kLastPairAttribute; ++a) {
    const std::u16string& text = request.Value(a);
    // The first pair is always taken; later attributes may carry no point at all.
    if (a > kFirstPairAttribute && text == kNoAttribute) continue;
    if (text.size() < kPointDigits) return std::nullopt;
    // Attribute 2 holds points 1 and 2, attribute 3 points 3 and 4, attribute 11 points 19 and 20.
    // An omitted point leaves a gap; later points keep their own entries.
    const std::size_t first = 2 * (a - kFirstPairAttribute) + 1;
    const std::u16string firstHalf = text.substr(0, kPointDigits);
    const std::u16string secondHalf = text.substr(kPointDigits, kPointDigits);
    // Only the third attribute may leave out its first point.
    if (!(a == kFirstPairAttribute + 1 && firstHalf == kNoPoint)) points.push_back({Entry(first), firstHalf});
    if (a == kFirstPairAttribute || secondHalf != kNoPoint) points.push_back({Entry(first + 1), secondHalf});
  }
  const std::u16string& last = request.Value(kLastPointAttribute);
  if (last != kNoAttribute) points.push_back({Entry(21), last.substr(0, kPointDigits)});
  return points;
}

// The addresses come from the constants used for writing, so the text follows when an index
// changes. With slot 3 the point count reads as slot 3, index 54.
std::u16string LinearizationAttributes(std::uint8_t slot) {
  const auto at = [slot](std::uint8_t index) {
    return u"(slot " + com::FormatDecimal(slot) + u", index " + com::FormatDecimal(index) + u")";
  };
  return u"Attribute1 the number of points " + at(kNumberOfPoints) +
         u"; Attribute2 to Attribute11 two points " +
         u"each, Attribute12 point 21, each point 16 hex digits (an X/Y pair) " + at(kEntryValue) +
         u" selected by " + at(kTableEntry) +
         u", 16 characters '1' for no point; Attribute13 'No' keeps the " + u"linearization type " +
         at(kLinearizationType) + u", else it is set to table; the table is opened " + u"and closed by " +
         at(kTableOperation);
}

void DownloadLinearizationTable(CProfibusPAUtilities& device, std::uint8_t slot, const UIRequest& request,
                                const std::u16string& tag, const family::pages::ParameterBytes& bytes) {
  const std::optional<std::vector<TablePoint>> points = TablePoints(request);
  if (!points) {
    KRN_LOG(LOG_LEVEL_ERROR, tag, com::FromUtf8(kLinearizationHandler) + u": nothing written",
            u"The table's points are not given whole");
    return;
  }
  // The whole sequence is checked before the first write: half a table must not reach the device.
  std::vector<family::pages::PlannedWrite> writes;
  const auto plan = [&](std::uint8_t index, const std::u16string& value, std::u16string source) {
    writes.push_back({{slot, index}, value, std::move(source)});
  };
  plan(kNumberOfPoints, request.Value(1), u"Attribute1");
  // Only the exact text No leaves the type alone; an empty attribute still sets it to table.
  if (request.Value(kKeepTypeAttribute) != u"No") plan(kLinearizationType, kByTable, u"the table type");
  plan(kTableOperation, kOpenTable, u"the opening");
  for (std::size_t n = 0; n < points->size(); ++n) {
    const std::u16string point = u"point " + com::FormatDecimal(static_cast<std::int64_t>(n + 1));
    // The selector has to go first, since it decides which entry the value after it lands in. A
    // full table of 21 points with its type makes 46 writes: 3 before the points, 42 for them and
    // the closing.
    plan(kTableEntry, (*points)[n].entry, point);
    plan(kEntryValue, (*points)[n].value, point);
  }
  plan(kTableOperation, kCloseTable, u"the closing");
  if (!family::pages::CheckWrites(writes, kLinearizationHandler, tag, bytes)) return;

  // One refused write costs that write alone; the table is still closed.
  family::pages::WriteTally tally(device, kLinearizationHandler, tag);
  for (const family::pages::PlannedWrite& write : writes) {
    tally.Write(write.to, write.value);
    // The pause follows each point's value, before the next selector or the closing is sent.
    if (write.to.index == kEntryValue) timing::SleepFor(kPointPause);
  }
  tally.Report();
}

}  // namespace ksm::pages
