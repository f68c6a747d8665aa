// dtmframe: the frame application's command line.
#include <unistd.h>

#include <csignal>
#include <iostream>

#include "frame/app/dtmframe_app.h"

int main(int argc, char** argv) {
  // Output nobody takes (a pipe closed early, a full disk) is dropped: the work still ends, saves what
  // it should and gives its own exit code, instead of the signal ending the process midway.
  std::signal(SIGPIPE, SIG_IGN);
  return frame::RunDtmFrame(argc, argv, std::cout, std::cerr,
                            isatty(STDOUT_FILENO) != 0 && isatty(STDERR_FILENO) != 0);
}
