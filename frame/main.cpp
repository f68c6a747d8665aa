// dtmframe: the frame application's command line.
#include <unistd.h>

#include <iostream>

#include "frame/app/dtmframe_app.h"

int main(int argc, char** argv) {
  return frame::RunDtmFrame(argc, argv, std::cout, std::cerr,
                            isatty(STDOUT_FILENO) != 0 && isatty(STDERR_FILENO) != 0);
}
