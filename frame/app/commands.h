// The work of each dtmframe command, apart from parsing the command line. Each answers the exit code:
// 0 success, 1 the work failed (with a message on the error stream).
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "frame/host/console.h"
#include "frame/host/frame_host.h"

namespace frame {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// A command line that names something the command cannot work on (an unregistered ProgID, a DTM the
// project does not hold): exit code 2, like a command line the parser refused.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CommandContext {
  Console& console;
  FrameOptions options;
  std::u16string dialogAnswer;  // empty: each dialog's default button
  bool verbose = false;
  int busAddress = 5;  // of the device DTM under a communication DTM (upload, download, request)
  bool busAddressGiven = false;
  std::string projectPath;  // request, upload, download: the project whose DTM they work on
};

int RunRegister(CommandContext& context);
int RunList(CommandContext& context);
int RunInfo(CommandContext& context, const std::string& progId);
// Refuses to replace an existing file unless `force`; holds the file while it works.
int RunProjectNew(CommandContext& context, const std::string& path, const std::vector<std::string>& progIds,
                  bool force);
int RunProjectShow(CommandContext& context, const std::string& path);
// Every request code of a device DTM with its page's name, what each attribute holds and the
// parameter it reaches.
int RunPages(CommandContext& context, const std::string& progId);
// `target`: a ProgID, or with a project the DTM's number ("2" or "DTM2") or its tag.
int RunTransfer(CommandContext& context, const std::string& target, bool upload);
int RunRequest(CommandContext& context, const std::string& target, bool write, const std::string& code,
               const std::vector<std::string>& attributes);

}  // namespace frame
