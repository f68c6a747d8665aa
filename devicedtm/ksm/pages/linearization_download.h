// Write code 6: the download of a user linearization table of up to 21 points into the pressure
// transducer block, through its table parameters: number of points (54), linearization type (49),
// table operation (58: 01 opens a table, 03 closes it), entry selector (55) and entry value (60).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devicedtm/family/command_request.h"
#include "devicedtm/family/page_rows.h"
#include "dtmbase/dpv1/profibus_pa_utilities.h"

namespace ksm::pages {

// The page's name in the log.
inline constexpr std::string_view kLinearizationHandler = "WriteLinearizationTable";
// The last request attribute the table download takes (Attribute13: keep the linearization type).
inline constexpr std::size_t kKeepTypeAttribute = 13;

// The device takes a point only after a pause.
inline constexpr std::chrono::milliseconds kPointPause{100};

struct TablePoint {
  std::u16string entry;  // "00" for point 1 .. "14" for point 21
  std::u16string value;  // 16 hex digits, one X/Y pair
};

// The points a request carries: Attribute2 .. Attribute11 two points each (characters 1-16 and from
// 17 on, at most 16), Attribute12 point 21. An attribute of 32 "1" characters carries none, a half
// of 16 "1" characters is skipped in Attribute3 and in the second half of Attribute4 .. Attribute11.
// Nothing when an attribute that must be split is shorter than 16 characters: such a table cannot be
// downloaded whole, and half a table must not reach the device.
std::optional<std::vector<TablePoint>> TablePoints(const UIRequest& request);

// What the page's request attributes hold and which parameters of `slot` they reach, for the page list.
std::u16string LinearizationAttributes(std::uint8_t slot);

// Writes the table's sequence to `slot`, each write guarded on its own (a failure is logged under
// `tag`), with the pause after each point. A request whose points cannot be taken, or one of whose
// values cannot be sent (checked against the parameters' byte counts `bytes`), writes nothing and
// logs why.
void DownloadLinearizationTable(CProfibusPAUtilities& device, std::uint8_t slot, const UIRequest& request,
                                const std::u16string& tag, const family::pages::ParameterBytes& bytes);

}  // namespace ksm::pages
