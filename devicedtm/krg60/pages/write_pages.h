// The write pages of the KRG60-P, one table per page family. Codes 1 to 38 but 7; a
// block page takes its block number from the attribute after its values.
#pragma once

#include <cstdint>
#include <vector>

#include "devicedtm/family/page_rows.h"

namespace krg60::pages {

std::vector<family::pages::WritePage> BlockWritePages();       // 1-6, 8-13, 30-32
std::vector<family::pages::WritePage> TransducerWritePages();  // 14-23
std::vector<family::pages::WritePage> DisplayWritePages();     // 24-29, 33-38

}  // namespace krg60::pages
