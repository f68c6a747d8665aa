// dtmframe: the frame application's command line.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iostream>

#include "frame/app/dtmframe_app.h"

namespace {

// A standard descriptor the caller closed is opened on /dev/null before anything else: otherwise the
// first file the command opens (the log, a project) takes its number and gets what is meant for it.
void OpenClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    // The lowest free number is this one, as the ones below it are open.
    if (opened != -1 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  OpenClosedStandardDescriptors();
  // Output nobody takes (a pipe closed early, a full disk) is dropped: the work still ends, saves what
  // it should and gives its own exit code, instead of the signal ending the process midway.
  std::signal(SIGPIPE, SIG_IGN);
  return frame::RunDtmFrame(argc, argv, std::cout, std::cerr,
                            isatty(STDOUT_FILENO) != 0 && isatty(STDERR_FILENO) != 0);
}
