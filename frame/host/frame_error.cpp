/*
 * Formats result codes in hexadecimal for error messages.
 */
#include "frame/host/frame_error.h"

#include <cstdio>

namespace frame {

std::string HResultText(long hr) {
  char text[16];
  // The mask drops the sign extension of a 64-bit long.
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr) & 0xFFFFFFFFul);
  return text;
}

}  // namespace frame
