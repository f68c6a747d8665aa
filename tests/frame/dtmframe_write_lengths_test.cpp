// dtmframe pages lists the length of each write value in every block its page reaches; values of
// exactly those lengths, sent through dtmframe request, pass the DTM's checks and the device.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dtmframe_streams.h"

namespace frame {
namespace {

// One write page as the listing shows it.
struct ListedWrite {
  int code = 0;
  int selector = 0;  // the attribute naming the block; 0: fixed slots
  int first = 0, last = 0;
  int attributes = 0;  // the highest attribute the page reads
  struct Value {
    int attribute = 0;
    std::string lengths;  // "5 bytes in slots 1 to 3, 2 bytes in slots 6 to 8"
  };
  std::vector<Value> values;
  std::set<std::pair<int, std::string>> modes;  // "only when AttributeN is 'x'"
  bool unknown = false;                         // some length is not known to the DTM
};

std::vector<ListedWrite> WritePages(const std::string& listing) {
  static const std::regex title("^write ([0-9]+) ");
  static const std::regex selector("^  Attribute([0-9]+) the block: its slot from ([0-9]+) to ([0-9]+) ");
  static const std::regex value("^  Attribute([0-9]+) -> slot [^,]* index [0-9]+, ([^;]*)(.*)$");
  static const std::regex mode("only when Attribute([0-9]+) is '([^']*)'");
  std::vector<ListedWrite> pages;
  bool inWrite = false;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_search(line, match, title)) {
      pages.emplace_back();
      pages.back().code = std::stoi(match[1]);
      inWrite = true;
      continue;
    }
    inWrite = inWrite && !line.empty();
    if (!inWrite) continue;
    ListedWrite& page = pages.back();
    if (std::regex_search(line, match, selector)) {
      page.selector = std::stoi(match[1]);
      page.first = std::stoi(match[2]);
      page.last = std::stoi(match[3]);
      page.attributes = std::max(page.attributes, page.selector);
    } else if (std::regex_search(line, match, value)) {
      page.values.push_back({std::stoi(match[1]), match[2]});
      page.attributes = std::max(page.attributes, std::stoi(match[1]));
      page.unknown = page.unknown || Contains(match[2], "no length known");
      const std::string rest = match[3];
      if (std::regex_search(rest, match, mode)) page.modes.insert({std::stoi(match[1]), match[2]});
    }
  }
  // The offline save and the pages with a sequence of their own name no parameter per value.
  std::erase_if(pages, [](const ListedWrite& page) { return page.code == 92 || page.values.empty(); });
  return pages;
}

// The length a value's lengths text gives `slot`: "5 bytes", or "... in slot(s) a to b" groups.
std::size_t LengthIn(const std::string& lengths, int slot) {
  static const std::regex group("([^,]*?) in slots? ([0-9]+)(?: (?:to|and) ([0-9]+))?(,|$)");
  std::string text = lengths;
  for (auto it = std::sregex_iterator(lengths.begin(), lengths.end(), group); it != std::sregex_iterator();
       ++it) {
    const int first = std::stoi((*it)[2]);
    const int last = (*it)[3].matched ? std::stoi((*it)[3]) : first;
    if (slot >= first && slot <= last) text = (*it)[1];
  }
  std::smatch bytes;
  // Where the DTM knows no length, the simulated device's; a parameter it lacks takes any.
  return std::regex_search(text, bytes, std::regex("([0-9]+) bytes?")) ? std::stoul(bytes[1]) : 1;
}

struct Case {
  std::string command;
  bool unknown = false;
};

// One request per block of each page, and per mode a value depends on: every value of the length
// listed for that block.
std::vector<Case> Requests(const std::string& progId, const std::vector<ListedWrite>& pages) {
  std::vector<Case> cases;
  for (const ListedWrite& page : pages) {
    std::vector<std::optional<std::pair<int, std::string>>> modes{std::nullopt};
    for (const auto& mode : page.modes) modes.push_back(mode);
    for (int slot = page.selector ? page.first : 0; slot <= (page.selector ? page.last : 0); ++slot)
      for (const auto& mode : modes) {
        std::vector<std::string> attributes(static_cast<std::size_t>(page.attributes), "None");
        for (const ListedWrite::Value& value : page.values)
          attributes[value.attribute - 1] = std::string(2 * LengthIn(value.lengths, slot), '0');
        if (mode) attributes[mode->first - 1] = mode->second;
        if (page.selector) attributes[page.selector - 1] = std::to_string(slot);
        std::string command = "request " + progId + " write " + std::to_string(page.code);
        for (const std::string& attribute : attributes) command += " '" + attribute + "'";
        cases.push_back({command, page.unknown});
      }
  }
  return cases;
}

class DtmframeWriteLengths : public testing::TestWithParam<const char*> {};

TEST_P(DtmframeWriteLengths, EveryWritePageTakesTheListedLengthsInEveryBlock) {
  const std::string progId = GetParam();
  const SeparateStreams listing = RunDtmframeApart("pages " + progId);
  ASSERT_EQ(listing.exitCode, 0) << listing.err;
  const std::vector<ListedWrite> pages = WritePages(listing.out);
  ASSERT_FALSE(pages.empty()) << listing.out;
  const std::vector<Case> cases = Requests(progId, pages);

  // Four requests side by side at a time, each into its own file.
  TempDirectory dir;
  std::string script = "cd '" + dir.Path() + "';";
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const std::string file = std::to_string(k) + ".txt";
    script += " { '" DTMFRAME_PROGRAM "' --quiet " + cases[k].command + " > " + file + " 2>&1; echo $? >> " +
              file + "; } &";
    if (k % 4 == 3 || k + 1 == cases.size()) script += " wait;";
  }
  RunShell(script);
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const std::string output = ReadText(dir.File(std::to_string(k) + ".txt"));
    for (const char* refusal : {"where the parameter has", "nothing written", "write length error"})
      EXPECT_FALSE(Contains(output, refusal)) << cases[k].command << "\n" << output;
    // A value whose length the DTM does not know may reach a parameter the device lacks.
    if (!cases[k].unknown) {
      EXPECT_TRUE(output.ends_with("\n0\n")) << cases[k].command << "\n" << output;
    }
  }
}

// The devices whose write pages name a block.
INSTANTIATE_TEST_SUITE_P(Devices, DtmframeWriteLengths,
                         testing::Values("KRN40DTM.DTMCore.1", "KRG60PDTM.DTMCore.1"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param).substr(0, 5);
                         });

}  // namespace
}  // namespace frame
