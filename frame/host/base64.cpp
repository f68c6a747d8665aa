#include "frame/host/base64.h"

#include <algorithm>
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
  std::string compact(text.size(), '\0');
  compact.erase(std::remove_copy_if(text.begin(), text.end(), compact.begin(), IsBlank), compact.end());
  if (compact.size() % 4 != 0) return std::nullopt;
  com::Bytes out(compact.size() / 4 * 3);
  std::size_t size = 0;
  // Every group before the last is four digits of the alphabet ('=' is outside it): no padding to
  // look for there.
  const std::size_t last = compact.empty() ? 0 : compact.size() - 4;
  for (std::size_t i = 0; i < last; i += 4) {
    const int a = kDecode[static_cast<unsigned char>(compact[i])];
    const int b = kDecode[static_cast<unsigned char>(compact[i + 1])];
    const int c = kDecode[static_cast<unsigned char>(compact[i + 2])];
    const int d = kDecode[static_cast<unsigned char>(compact[i + 3])];
    if ((a | b | c | d) < 0) return std::nullopt;
    const auto group = static_cast<std::uint32_t>(a << 18 | b << 12 | c << 6 | d);
    out[size++] = static_cast<std::uint8_t>(group >> 16);
    out[size++] = static_cast<std::uint8_t>(group >> 8);
    out[size++] = static_cast<std::uint8_t>(group);
  }
  if (!compact.empty()) {
    std::size_t padding = 0;
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const char c = compact[last + k];
      if (c == '=') {
        // Padding only at the end of the last group, at most two, and nothing after it.
        if (k < 2) return std::nullopt;
        ++padding;
        group <<= 6;
        continue;
      }
      const int value = kDecode[static_cast<unsigned char>(c)];
      if (value < 0 || padding > 0) return std::nullopt;
      group = (group << 6) | static_cast<std::uint32_t>(value);
    }
    // Bits below the data that padding leaves must be zero, so one text has one meaning.
    if ((padding == 1 && (group & 0xFF) != 0) || (padding == 2 && (group & 0xFFFF) != 0)) return std::nullopt;
    out[size++] = static_cast<std::uint8_t>(group >> 16);
    if (padding < 2) out[size++] = static_cast<std::uint8_t>(group >> 8);
    if (padding < 1) out[size++] = static_cast<std::uint8_t>(group);
  }
  out.resize(size);
  return out;
}

}  // namespace frame
