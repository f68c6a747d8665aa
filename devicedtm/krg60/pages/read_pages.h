// The read pages of the KRG60-P, one table per page family. AI n lies in slot n, AO 1 and 2 in slots 11 and
// 12, the ten transducer inputs in slot 13 and the display in slot 14; the physical block shares slot 1 from
// index 118 on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "devicedtm/family/block_pages.h"
#include "devicedtm/family/page_rows.h"
#include "devicedtm/family/page_set.h"

namespace krg60::pages {

using namespace family::pages;

// Every read and write page of the KRG60-P by code.
const PageSet& DevicePages();

// The byte count of the KRG60-P's parameter at an address, or none for one no write page writes.
std::optional<std::size_t> ParameterBytes(const Address& address);

// The block of an AI or AO page is named by Attribute1; a text that names none leaves AI 1 / AO 1.
inline constexpr BlockSlots kAISlots{1, 10};
inline constexpr BlockSlots kAOSlots{11, 12};
inline constexpr std::int32_t kTransducerSlot = 13;
inline constexpr std::int32_t kDisplaySlot = 14;
inline constexpr int kInputs = 10;

// Slot-13 indexes of transducer input n (1..10). Inputs 1 to 8 own five indexes from 24 + 5(n-1)
// (primary value, sensor type, connection, RJ type, output scale); inputs 9 and 10 own three from
// 64 and 67 (measured type, primary value, output scale).
struct InputIndexes {
  std::int32_t primaryValue;
  std::int32_t type;  // sensor type (1..8) or measured type (9, 10)
  std::int32_t outputScale;
};
InputIndexes TransducerInput(int n);

// First display-block index of monitor n (1..10): eight monitors in steps of six from 24, then 79
// and 85 behind the switch (72) and the bar graph (73).
std::int32_t MonitorStart(int n);

std::vector<ReadPage> DeviceReadPages();        // 1, 2, 44
std::vector<ReadPage> AnalogInputReadPages();   // 3-7, 25-32, 42, 43
std::vector<ReadPage> AnalogOutputReadPages();  // 8-14, 33, 34
std::vector<ReadPage> TransducerReadPages();    // 15-24
std::vector<ReadPage> DisplayReadPages();       // 35-40, 45-50

// Read 41: the one parameter the block name (Attribute1) and the parameter name (Attribute2)
// select, answered as "ParamValue"; a pair that names nothing is answered empty without a read.
inline constexpr std::int32_t kParamValueCode = 41;
ReadPage ParamValuePage(Attributes attributes);

}  // namespace krg60::pages
