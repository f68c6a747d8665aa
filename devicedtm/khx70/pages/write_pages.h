// The write pages of the KHX70-PP as rows of (slot, index, attribute). No write page answers: the
// dispatcher tells every write (0, "").
#pragma once

#include <cstdint>
#include <vector>

#include "devicedtm/family/page_rows.h"

namespace khx70::pages {

using family::pages::WritePage;

// The write pages: write codes 4 and 7 write nothing, and neither does any code outside 1..32.
std::vector<WritePage> WritePages();

}  // namespace khx70::pages
