// Runs dtmframe as a program with its output and error streams kept apart.
#pragma once

#include <string>

#include "frame_test_support.h"

namespace frame {

struct SeparateStreams {
  int exitCode = -1;
  std::string out;  // standard output alone
  std::string err;  // standard error alone
};

// Runs `shellPrefix dtmframe arguments` through the shell; standard error goes through a file.
inline SeparateStreams RunDtmframeApart(const std::string& arguments, const std::string& shellPrefix = "") {
  TempDirectory dir;
  const std::string errFile = dir.File("stderr.txt");
  const ProgramRun run =
      RunShell(shellPrefix + " '" DTMFRAME_PROGRAM "' " + arguments + " 2>'" + errFile + "'");
  return {run.exitCode, run.out, ReadText(errFile)};
}

inline bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// How often `part` stands in `text`, not overlapping.
inline std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
    ++count;
  return count;
}

}  // namespace frame
