// Every stored input of every fuzz harness (the seeds and each input that once broke a promise or
// crashed) runs through the harness body on every test run, so a fault found once stays fixed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <vector>

#include "fuzz/targets/fuzz_targets.h"

namespace krn::fuzz {
void PrintTo(const Target& target, std::ostream* out) {
  *out << target.name;
}
}  // namespace krn::fuzz

namespace {

namespace fs = std::filesystem;

class FuzzCorpusReplay : public testing::TestWithParam<krn::fuzz::Target> {};

TEST_P(FuzzCorpusReplay, EveryStoredInputRunsWithoutBreakingAPromise) {
  const fs::path folder = fs::path(KRN_FUZZ_CORPUS_DIR) / GetParam().name;
  ASSERT_TRUE(fs::is_directory(folder)) << folder;
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(entry.path());
  ASSERT_FALSE(files.empty()) << "no seeds in " << folder;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    GetParam().run(bytes);  // a broken promise aborts with its reason
  }
}

INSTANTIATE_TEST_SUITE_P(Harnesses, FuzzCorpusReplay, testing::ValuesIn(krn::fuzz::kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
