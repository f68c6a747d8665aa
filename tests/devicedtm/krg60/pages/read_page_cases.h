// The KRG60-P read pages: for each read code, the request attributes, the
// device reads in order and the reply elements in order, each element naming the read it carries.
#pragma once

#include <string>
#include <vector>

namespace krg60::test {

struct SlotIndex {
  int slot, index;
  bool operator==(const SlotIndex&) const = default;
};

struct ReadCase {
  std::u16string code;
  std::vector<std::u16string> attributes;
  std::vector<SlotIndex> reads;                                // what the device sees, in order
  std::vector<std::pair<std::u16string, SlotIndex>> elements;  // reply order; value = device value there
};

std::vector<ReadCase> ReadCases();

}  // namespace krg60::test
