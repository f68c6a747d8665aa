// An optional timing model of a PROFIBUS PA segment (MBP, 31.25 kbit/s, Manchester coded, no UART
// framing): a DP-V1 read or write occupies the segment for its request and its response telegram.
// Each telegram is an SD2 frame (SD2 LE LEr SD2 DA SA FC DSAP SSAP, data unit, FCS ED) wrapped in the
// MBP preamble, start and end delimiter; the data unit of an acyclic read or write is function number,
// slot, index, length and, for the write request and the read response, the data bytes.
#pragma once

#include <chrono>
#include <cstddef>

namespace sim {

struct SegmentTiming {
  double bitsPerSecond = 31250.0;

  static constexpr std::size_t kFrameOverhead = 9 + 2;  // SD2 header, FCS and ED
  static constexpr std::size_t kMbpOverhead = 3;        // preamble, start and end delimiter
  static constexpr std::size_t kAcyclicHeader = 4;      // function number, slot, index, length

  // Octets on the segment for one telegram carrying `dataBytes` of parameter data.
  static constexpr std::size_t TelegramOctets(std::size_t dataBytes) {
    return kMbpOverhead + kFrameOverhead + kAcyclicHeader + dataBytes;
  }
  std::chrono::nanoseconds Octets(std::size_t octets) const {
    return std::chrono::nanoseconds(
        static_cast<long long>(static_cast<double>(octets) * 8 * 1e9 / bitsPerSecond));
  }
  // One telegram carrying `dataBytes` of parameter data.
  std::chrono::nanoseconds Telegram(std::size_t dataBytes) const { return Octets(TelegramOctets(dataBytes)); }
  // A read: request without data, response with the value's bytes.
  std::chrono::nanoseconds Read(std::size_t valueBytes) const { return Telegram(0) + Telegram(valueBytes); }
  // A write: request with the value's bytes, response without.
  std::chrono::nanoseconds Write(std::size_t valueBytes) const { return Telegram(valueBytes) + Telegram(0); }
};

}  // namespace sim
