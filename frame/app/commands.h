// The work of each dtmframe command, apart from parsing the command line. Each answers the exit code:
// 0 success, 1 the work failed (with a message on the error stream).
#pragma once

#include <string>
#include <vector>

#include "frame/host/console.h"
#include "frame/host/frame_host.h"

namespace frame {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

struct CommandContext {
  Console& console;
  FrameOptions options;
  std::u16string dialogAnswer;  // empty: each dialog's default button
  bool verbose = false;
  int busAddress = 5;  // of the device DTM under a communication DTM (upload, download, request)
};

int RunRegister(CommandContext& context);
int RunList(CommandContext& context);
int RunInfo(CommandContext& context, const std::string& progId);
// Refuses to replace an existing file unless `force`.
int RunProjectNew(CommandContext& context, const std::string& path, const std::vector<std::string>& progIds,
                  bool force);
int RunProjectShow(CommandContext& context, const std::string& path);
int RunTransfer(CommandContext& context, const std::string& progId, bool upload);
int RunRequest(CommandContext& context, const std::string& progId, bool write, const std::string& code,
               const std::vector<std::string>& attributes);

}  // namespace frame
