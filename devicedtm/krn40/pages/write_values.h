// Building blocks of the write-page rows.
#pragma once

#include <vector>

#include "devicedtm/family/page_rows.h"

namespace krn40::pages {

// The usual shape of a write page: request attribute `firstAttribute` + k goes to the k-th address,
// in list order, unconditionally.
inline std::vector<WriteValue> InAttributeOrder(std::vector<Address> to, int firstAttribute = 1) {
  std::vector<WriteValue> writes;
  writes.reserve(to.size());
  for (const Address& address : to) writes.push_back({address, firstAttribute++, {}});
  return writes;
}

}  // namespace krn40::pages
