/*
 * Turns raw fuzzer bytes into the text that targets parse, cuts it in two for targets that take
 * two parts, and aborts the process on a failed check.
 */
#include <cstdio>
#include <cstdlib>

#include "com/text.h"
#include "fuzz/targets/fuzz_targets.h"

namespace krn::fuzz {

std::u16string Text(Input input) {
  if (input.empty()) return {};
  const Input rest = input.subspan(1);
  if ((input[0] & 1) == 0) return com::FromUtf8({reinterpret_cast<const char*>(rest.data()), rest.size()});
  std::u16string text;
  // An odd last byte is dropped: 41 00 42 gives only "A".
  for (std::size_t i = 0; i + 1 < rest.size(); i += 2)
    text.push_back(static_cast<char16_t>(rest[i] | (rest[i + 1] << 8)));
  return text;
}

void SplitAtLineFeed(const std::u16string& text, std::u16string& first, std::u16string& rest) {
  const auto feed = text.find(u'\n');
  first = text.substr(0, feed);
  // npos + 1 wraps to 0, so without this case `rest` would repeat the whole text.
  rest = feed == std::u16string::npos ? std::u16string() : text.substr(feed + 1);
}

void Broken(const char* what) {
  std::fprintf(stderr, "fuzz: broken promise: %s\n", what);
  std::abort();
}

}  // namespace krn::fuzz
