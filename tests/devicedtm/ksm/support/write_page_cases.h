// Every write page of the KSM50-P as the device sees it: the request attribute each write carries
// and the parameter it goes to, in device order, as "W slot index A<n>".
#pragma once

#include <vector>

namespace ksm50::test {

// One write page. Unlike a read page it always spells out its accesses, because the order of the
// attributes does not settle the order on the bus.
struct WritePageCase {
  // Look an entry up by this value: there is no code 6, so cases[5] has code 7.
  int code;
  // The number after A is the attribute's place in the request, not the place of the write. Page 3
  // sends attribute 2 to 3 46 before attribute 1 goes to 3 50, and pages 22 and 31 write
  // attributes 2, 3, 1 and 4 in turn. Page 42 writes attribute 2 alone.
  const char* writes;  // "W slot index A<n>", in device order
};

// Built once on first use and shared, like the read table.
inline const std::vector<WritePageCase>& WritePageCases() {
  // ParseAccesses keeps "A1" as plain text, so whoever compares values must first put the
  // request's attribute in its place; in the read table the same field holds the literal hex data.
  static const std::vector<WritePageCase> cases = {
      {1, "W 1 118 A1, W 1 134 A2"},
      {2, "W 3 36 A1, W 3 49 A2, W 3 53 A3, W 3 52 A4"},
      {3, "W 3 46 A2, W 3 50 A1"},
      {4, "W 3 51 A1"},
      {5, "W 3 44 A1"},
      {7, "W 1 21 A1, W 1 30 A2, W 1 32 A3, W 1 28 A4"},
      {8, "W 1 37 A1, W 1 39 A2, W 1 43 A3, W 1 41 A4, W 1 35 A5"},
      {9, "W 1 33 A1, W 1 34 A2"},
      {10, "W 1 50 A1"},
      {11, "W 1 21 A2, W 1 26 A1"},
      {12, "W 3 30 A1"},
      {13, "W 3 44 A1"},
      {14, "W 3 28 A1"},
      {15, "W 3 27 A1"},
      {16, "W 3 77 A1"},
      {17, "W 2 21 A1, W 2 30 A2, W 2 28 A3, W 2 27 A4"},
      {18, "W 2 34 A1, W 2 35 A2, W 2 37 A3, W 2 36 A4, W 2 33 A5"},
      {19, "W 2 31 A1"},
      {20, "W 2 29 A1, W 2 32 A2"},
      {21, "W 2 21 A1"},
      {22, "W 3 105 A2, W 3 106 A3, W 3 107 A1, W 3 104 A4"},
      {23, "W 3 104 A1"},
      {24, "W 4 24 A1, W 4 25 A2, W 4 26 A3, W 4 27 A4, W 4 28 A5, W 4 29 A6"},
      {25, "W 4 30 A1, W 4 31 A2, W 4 32 A3, W 4 33 A4, W 4 34 A5, W 4 35 A6"},
      {26, "W 4 36 A1, W 4 37 A2, W 4 38 A3, W 4 39 A4, W 4 40 A5, W 4 41 A6"},
      {27, "W 4 50 A1, W 4 51 A2, W 4 52 A3, W 4 53 A4, W 4 54 A5"},
      {28, "W 4 48 A1"},
      {29, "W 4 49 A1"},
      {30, "W 3 104 A1"},
      {31, "W 3 105 A2, W 3 106 A3, W 3 107 A1, W 3 104 A4"},
      {32, "W 3 79 A1"},
      {33, "W 1 140 A1, W 1 143 A2, W 1 145 A3"},
      {34, "W 1 135 A1"},
      {35, "W 3 75 A1, W 3 76 A2"},
      {36, "W 1 134 A1"},
      {37,
       "W 3 116 A1, W 3 110 A2, W 3 111 A3, W 3 32 A4, W 3 85 A5, W 3 38 A6, W 3 33 A7, W 3 37 A8, W 3 86 "
       "A9"},
      {38, "W 3 92 A1, W 3 93 A2, W 3 94 A3, W 3 95 A4"},
      {39, "W 3 88 A1, W 3 87 A2, W 3 89 A3, W 3 91 A4"},
      {40, "W 3 83 A1, W 3 84 A2"},
      {41, "W 3 112 A1, W 3 113 A2, W 3 114 A3, W 3 115 A4"},
      {42, "W 3 35 A2"},
      {43, "W 3 82 A1"},
      {44, "W 3 123 A1, W 3 124 A2"},
      {45, "W 3 118 A1, W 3 119 A2, W 3 120 A3, W 3 121 A4, W 3 122 A5"},
      {46, "W 3 126 A1, W 3 128 A2"},
  };
  return cases;
}

}  // namespace ksm50::test
