// The read pages of the KHX70-PP as rows of (slot, index, tag). The AI pages are built for a block's
// slot (AI 1 in slot 1, AI 2 in slot 2), the transducer pages for a transducer's slot (3 or 4); only
// the reply code tells the two members of a page apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "devicedtm/family/page_rows.h"
#include "devicedtm/family/page_set.h"

namespace khx70::pages {

using family::pages::PageSet;
using family::pages::ReadPage;

// Every read and write page of the KHX70-PP by code.
const PageSet& DevicePages();

// The byte count of the KHX70-PP's parameter at an address, or none for one no write page writes.
std::optional<std::size_t> ParameterBytes(const family::pages::Address& address);

// The read pages: codes 5 and 12 and every code outside 1..37 have none, and read 35 is built per
// request (ParamValuePage).
std::vector<ReadPage> ReadPages();

// Read 35: the one parameter the block name (Attribute1) and the parameter name (Attribute2) choose,
// both compared whole and case-sensitively, as the element "ParamValue"; a pair that chooses none
// answers that element empty and reads nothing.
ReadPage ParamValuePage(const std::u16string& blockName, const std::u16string& parameterName);

}  // namespace khx70::pages
