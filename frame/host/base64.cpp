#include "frame/host/base64.h"

#include <array>
#include <cstdint>

namespace frame {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int, 256> MakeDecodeTable() {
  std::array<int, 256> table{};
  for (int& v : table) v = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
  return table;
}
constexpr std::array<int, 256> kDecode = MakeDecodeTable();

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::string EncodeBase64(const com::Bytes& bytes) {
  std::string out((bytes.size() + 2) / 3 * 4, '=');
  const auto digit = [](std::uint32_t group, int shift) { return kAlphabet[(group >> shift) & 0x3F]; };
  std::size_t i = 0, at = 0;
  for (; i + 3 <= bytes.size(); i += 3, at += 4) {
    const std::uint32_t group =
        std::uint32_t{bytes[i]} << 16 | std::uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
    out[at] = digit(group, 18);
    out[at + 1] = digit(group, 12);
    out[at + 2] = digit(group, 6);
    out[at + 3] = digit(group, 0);
  }
  // One or two bytes left: two or three digits, then the padding already there.
  if (i < bytes.size()) {
    std::uint32_t group = std::uint32_t{bytes[i]} << 16;
    if (i + 1 < bytes.size()) group |= std::uint32_t{bytes[i + 1]} << 8;
    out[at] = digit(group, 18);
    out[at + 1] = digit(group, 12);
    if (i + 1 < bytes.size()) out[at + 2] = digit(group, 6);
  }
  return out;
}

std::optional<com::Bytes> DecodeBase64(std::string_view text) {
  // One pass over the text (megabytes in a large project): digits are taken as they come, blanks
  // skipped, and the first other character must start the padding of the last group.
  com::Bytes out(text.size() / 4 * 3);
  std::size_t size = 0;
  std::uint32_t group = 0;
  int digits = 0;  // of the group being read
  std::size_t at = 0;
  for (; at < text.size(); ++at) {
    const int value = kDecode[static_cast<unsigned char>(text[at])];
    if (value < 0) {
      if (IsBlank(text[at])) continue;
      break;
    }
    group = group << 6 | static_cast<std::uint32_t>(value);
    if (++digits == 4) {
      out[size++] = static_cast<std::uint8_t>(group >> 16);
      out[size++] = static_cast<std::uint8_t>(group >> 8);
      out[size++] = static_cast<std::uint8_t>(group);
      group = 0;
      digits = 0;
    }
  }
  if (at < text.size()) {
    // Padding only after two or three digits of the last group, filling it, and nothing after it.
    if (text[at] != '=' || digits < 2) return std::nullopt;
    int padding = 0;
    for (; at < text.size(); ++at) {
      if (text[at] == '=')
        ++padding;
      else if (!IsBlank(text[at]))
        return std::nullopt;
    }
    if (digits + padding != 4) return std::nullopt;
    // Bits below the data that padding leaves must be zero, so one text has one meaning.
    if ((digits == 3 && (group & 0x3) != 0) || (digits == 2 && (group & 0xF) != 0)) return std::nullopt;
    if (digits == 3) {
      out[size++] = static_cast<std::uint8_t>(group >> 10);
      out[size++] = static_cast<std::uint8_t>(group >> 2);
    } else {
      out[size++] = static_cast<std::uint8_t>(group >> 4);
    }
  } else if (digits != 0) {
    return std::nullopt;  // a group cut short
  }
  out.resize(size);
  return out;
}

}  // namespace frame
