// The failure of a frame operation: the message says what failed in words a user can act on. The
// command line turns it into exit code 1.
#pragma once

#include <stdexcept>
#include <string>

namespace frame {

class FrameError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "0x80004005" for messages.
std::string HResultText(long hr);

}  // namespace frame
