// The write pages of the KRN40-P, one table per page family.
#pragma once

#include <cstdint>
#include <vector>

#include "devicedtm/family/page_rows.h"

namespace krn40::pages {

using namespace family::pages;

std::vector<WritePage> AnalogInputWritePages();   // 1-6
std::vector<WritePage> AnalogOutputWritePages();  // 8-13
std::vector<WritePage> Slot30WritePages();        // 14-16, 33-38
std::vector<WritePage> DiscreteWritePages();      // 17-22, 46
std::vector<WritePage> DisplayWritePages();       // 23-32
std::vector<WritePage> LogicTableWritePages();    // 39-45

}  // namespace krn40::pages
