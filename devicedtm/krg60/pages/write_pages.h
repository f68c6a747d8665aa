// The write pages of the KRG60-P and the lookup the write dispatcher uses. Codes 1 to 38 but 7; a
// block page takes its block number from the attribute after its values.
#pragma once

#include <cstdint>

#include "devicedtm/family/page_rows.h"

namespace krg60::pages {

// The page that serves a write code, or nullptr when none does.
const krn40::pages::WritePage* FindWritePage(std::int32_t code);

}  // namespace krg60::pages
