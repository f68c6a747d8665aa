/*
 * Checks that encoding and decoding invert each other, that known texts come out exactly, and that
 * malformed text yields an empty optional instead of bytes.
 */
#include "frame/host/base64.h"

#include <gtest/gtest.h>

namespace frame {
namespace {

TEST(Base64, RoundTripsEveryLengthAndByteValue) {
  com::Bytes all;
  for (int v = 0; v < 256; ++v) all.push_back(static_cast<std::uint8_t>(v));
  for (std::size_t length : {0u, 1u, 2u, 3u, 4u, 5u, 255u, 256u}) {
    const com::Bytes bytes(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(length));
    const std::string text = EncodeBase64(bytes);
    EXPECT_EQ(text.size() % 4, 0u);
    EXPECT_EQ(DecodeBase64(text), bytes) << length;
  }
}

TEST(Base64, KnownTextsAndLineBreaks) {
  EXPECT_EQ(EncodeBase64({'f', 'o', 'o', 'b', 'a'}), "Zm9vYmE=");
  EXPECT_EQ(DecodeBase64("Zm9v\nYmE=\n"), (com::Bytes{'f', 'o', 'o', 'b', 'a'}));
  EXPECT_EQ(DecodeBase64(" Zm\r\n9v\tYg=\n= "), (com::Bytes{'f', 'o', 'o', 'b'}));  // blanks anywhere
}

TEST(Base64, RefusesWhatIsNotStrictBase64) {
  // Beyond wrong lengths, characters and padding, "Zh==" is refused for its leftover bits: h is
  // 100001, and the last four must be zero, as in "Zg==".
  for (const char* text : {"Zm9", "Zm9vY", "Zm9*", "Zg==Zm9v", "Z===", "=Zm9", "Zh==", "Zm9=", "Zm=v",
                           "Zm9v=", "Zg===", "Zg=", "Zm9v\n=", "Zg==\n*"})
    EXPECT_FALSE(DecodeBase64(text).has_value()) << text;
}

}  // namespace
}  // namespace frame
