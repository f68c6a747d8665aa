/*
 * Turns recorded slave traffic and the text of the case tables into values a test can compare, and
 * builds slaves that lack chosen parameters. Both table parsers share one splitter, in which
 * commas part the items and white space parts the words. Accesses keeps direction, slot and index
 * but drops the data, so an expected write value sits beside the Access in ExpectedAccess, not
 * inside it.
 */
#include "ksm_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <sstream>

#include "com/text.h"

namespace ksm::test {

std::vector<Access> Accesses(const std::vector<sim::AccessRecord>& log) {
  std::vector<Access> accesses;
  for (const sim::AccessRecord& record : log)
    accesses.push_back({record.kind == sim::AccessKind::Write, record.slot, record.index});
  return accesses;
}

// Lets gtest print a mismatch as W(3,55) or R(3,60) instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Access& access) {
  return out << (access.write ? "W(" : "R(") << access.slot << "," << access.index << ")";
}

}  // namespace ksm::test

namespace ksm::test {
namespace {

// Null and empty text both give an empty list, and blank items are dropped, so every returned item
// has at least one word and a caller may read tokens[0].
std::vector<std::vector<std::string>> Split(const char* text) {
  std::vector<std::vector<std::string>> items;
  std::istringstream list(text ? text : "");
  std::string item;
  while (std::getline(list, item, ',')) {
    std::istringstream words(item);
    std::vector<std::string> tokens;
    for (std::string word; words >> word;) tokens.push_back(word);
    if (!tokens.empty()) items.push_back(tokens);
  }
  return items;
}

}  // namespace

std::vector<ExpectedRow> ParseRows(const char* rows) {
  std::vector<ExpectedRow> parsed;
  for (const auto& tokens : Split(rows)) {
    EXPECT_EQ(tokens.size(), 3u) << "bad row in a case table";
    // EXPECT_EQ records a failure and carries on, so the size is tested again before the words are
    // indexed; a malformed row is left out of the result.
    if (tokens.size() == 3)
      parsed.push_back({com::FromUtf8(tokens[0]), std::stoi(tokens[1]), std::stoi(tokens[2])});
  }
  return parsed;
}

std::vector<ExpectedAccess> ParseAccesses(const char* accesses) {
  std::vector<ExpectedAccess> parsed;
  for (const auto& tokens : Split(accesses)) {
    const bool write = tokens[0] == "W";
    EXPECT_EQ(tokens.size(), write ? 4u : 3u) << "bad access in a case table";
    if (tokens.size() < 3) continue;
    parsed.push_back({{write, std::stoi(tokens[1]), std::stoi(tokens[2])}, write ? tokens.at(3) : ""});
  }
  return parsed;
}

std::vector<ExpectedAccess> ReadsOf(const std::vector<ExpectedRow>& rows) {
  std::vector<ExpectedAccess> reads;
  // The empty value matches what ParseAccesses stores for a read.
  for (const ExpectedRow& row : rows) reads.push_back({{false, row.slot, row.index}, ""});
  return reads;
}

}  // namespace ksm::test

namespace ksm::test {

sim::CSimulatedSlave SlaveWithout(const sim::DeviceProfile& profile,
                                  const std::vector<std::pair<int, int>>& missing) {
  sim::CSimulatedSlave slave(profile.identNumber);
  for (const sim::ProfileRow& row : profile.rows) {
    if (std::find(missing.begin(), missing.end(), std::pair<int, int>{row.slot, row.index}) != missing.end())
      continue;
    slave.SetParameter(row.slot, row.index, *com::HexToBytes(com::FromUtf8(row.initial)), row.writable);
  }
  return slave;
}

}  // namespace ksm::test
