// The dtmframe command line: parses the arguments and runs the command. Answers the exit code:
// 0 success, 1 failure of the work, 2 usage error (a wrong command line).
#pragma once

#include <ostream>

namespace frame {

int RunDtmFrame(int argc, const char* const* argv, std::ostream& out, std::ostream& err, bool interactive);

}  // namespace frame
