// The write pages of the KRN40-P, one table per page family, and the lookup the write dispatcher
// uses.
#pragma once

#include <cstdint>
#include <vector>

#include "devicedtm/krn40/pages/page_rows.h"

namespace krn40::pages {

// The page that serves a write code, or nullptr when none does.
const WritePage* FindWritePage(std::int32_t code);

}  // namespace krn40::pages
