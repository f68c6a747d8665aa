// The write pages of the KHX70-PP as rows of (slot, index, attribute). No write page answers: the
// dispatcher tells every write (0, "").
#pragma once

#include <cstdint>

#include "devicedtm/family/page_rows.h"

namespace khx70::pages {

using krn40::pages::WritePage;

// The page of a write code, or nullptr: write codes 4 and 7 write nothing, and neither does any code
// outside 1..32.
const WritePage* FindWritePage(std::int32_t code);

}  // namespace khx70::pages
