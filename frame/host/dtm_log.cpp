#include "frame/host/dtm_log.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "com/errors.h"
#include "com/registry.h"
#include "com/text.h"
#include "dtmbase/logger.h"
#include "frame/host/device_values_file.h"
#include "frame/host/project_file.h"
#include "frame/host/project_lock.h"
#include "frame/host/registration.h"
#include "frame/host/replaced_devices.h"

namespace frame {
namespace fs = std::filesystem;
namespace {

constexpr char kChosenLogVariable[] = "KRN_LOG_FILE";
constexpr char kChosenLevelVariable[] = "KRN_LOG_LEVEL";
constexpr std::string_view kErrorCode = "ErrorCode=";

std::string ChosenLogFile() {
  const char* chosen = std::getenv(kChosenLogVariable);
  return chosen ? chosen : "";
}

// dtmframe's folder of the user's state folder; empty when the user has no home.
fs::path StateFolder() {
  // NOLINTNEXTLINE(concurrency-mt-unsafe): read before any thread starts, as the command line does.
  const char* state = std::getenv("XDG_STATE_HOME");
  // A relative one is no state folder: it would change with the working folder.
  if (state && fs::path(state).is_absolute()) return fs::path(state) / "dtmframe";
  // NOLINTNEXTLINE(concurrency-mt-unsafe): as above.
  const char* homeVariable = std::getenv("HOME");
  std::string home = homeVariable ? homeVariable : "";
  if (home.empty()) {
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
      home = found->pw_dir;
  }
  if (home.empty()) return {};
  return fs::path(home) / ".local" / "state" / "dtmframe";
}

// Makes `folder` and the folders above it that are missing, each the user's own alone.
void MakeFolders(const fs::path& folder) {
  std::error_code error;
  if (folder.empty() || folder == folder.parent_path() || fs::exists(folder, error)) return;
  MakeFolders(folder.parent_path());
  mkdir(folder.c_str(), 0700);  // one that cannot be made is said when the log is opened
}

// A file the command keeps that log lines would break, and what it is to the user.
struct KeptFile {
  std::string path;
  std::string what;
};

std::vector<KeptFile> KeptFiles(const std::vector<std::string>& projects) {
  std::vector<KeptFile> kept{{com::Registry::DefaultPath(), "the class registry"}};
  for (const std::string& project : projects) {
    if (project.empty()) continue;
    kept.push_back({project, "the command's project file"});
    kept.push_back({DeviceValuesPath(project), "the simulated devices file of the command's project"});
    kept.push_back({ProjectLockPath(project), "the lock file of the command's project"});
    // Beside the file the devices file's links lead to, where the command takes its lock.
    kept.push_back({ProjectLockPath(DeviceValuesPath(project)),
                    "the lock file of the simulated devices file of the command's project"});
    // A link a replacement cut short left aside is put back before the command works, and its lock
    // taken beside the file it leads to.
    for (const std::string& aside : DevicesAside(project))
      kept.push_back(
          {ProjectLockPath(aside), "the lock file of the simulated devices file of the command's project"});
  }
  return kept;
}

// Where `path` leads once made absolute and its links followed, even to a file not there (yet).
fs::path Resolved(const std::string& path) {
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  if (error) return fs::path(path).lexically_normal();
  const fs::path resolved = fs::weakly_canonical(FollowLinks(absolute.string()), error);
  return error ? absolute.lexically_normal() : resolved;
}

// Whether two paths name one file: by where they lead, or by identity where both exist (hard links,
// bind mounts).
bool SameFile(const std::string& a, const std::string& b) {
  if (Resolved(a) == Resolved(b)) return true;
  struct stat first {
  }, second{};
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

std::uintmax_t SizeOf(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  return error ? 0 : size;
}

// "2026-01-02 10:00:00.000 [ERROR] DTM1: text (detail) at file.cpp(12) Fn" gives "text (detail)", and a
// base-library error "...: ErrorCode=575 ..." the text of its code; empty for a line below warning level.
std::string ProblemOf(const std::string& line) {
  std::size_t at = line.find(" [ERROR] ");
  if (at == std::string::npos) at = line.find(" [WARNING] ");
  if (at == std::string::npos) return {};
  const std::size_t textStart = line.find(": ", at);
  const std::size_t textEnd = line.rfind(" at ");
  if (textStart == std::string::npos || textEnd == std::string::npos || textEnd < textStart) return {};
  std::string text = line.substr(textStart + 2, textEnd - textStart - 2);
  // A base-library error names its code: its text is what the user reads ("Device type not supported").
  if (const std::size_t code = text.find(kErrorCode); code != std::string::npos) {
    const auto number = com::ParseDecimalStrict(
        com::FromUtf8(text.substr(code + kErrorCode.size(), text.find(' ', code) - code - kErrorCode.size())),
        0, 65535);
    const std::u16string known = number ? BaseErrorText(static_cast<std::uint16_t>(*number)) : u"";
    if (!known.empty() && known != u"Unknown error") return Narrow(known);
  }
  return text;
}

}  // namespace

std::string DefaultLogFile() {
  const std::string chosen = ChosenLogFile();
  return chosen.empty() ? JoinPath(ModuleDirectory(), "log.txt") : chosen;
}

std::string CommandLogFile() {
  if (std::string chosen = ChosenLogFile(); !chosen.empty()) return chosen;
  const fs::path folder = StateFolder();
  return folder.empty() ? DefaultLogFile() : (folder / "log.txt").string();
}

void MakeCommandLogFolder() {
  if (ChosenLogFile().empty()) MakeFolders(StateFolder());
}

void UseLogFile(const std::string& path) {
  // NOLINTNEXTLINE(concurrency-mt-unsafe): no other thread runs yet (above).
  setenv(kChosenLogVariable, fs::absolute(path).lexically_normal().c_str(), 1);
}

void UseLogLevel(const std::string& level) {
  // NOLINTNEXTLINE(concurrency-mt-unsafe): no other thread runs yet, as in UseLogFile.
  setenv(kChosenLevelVariable, level.c_str(), 1);
}

std::string LogFileProblem(const std::string& path, const std::vector<std::string>& projects) {
  for (const KeptFile& kept : KeptFiles(projects))
    if (SameFile(path, kept.path)) return "the log file '" + path + "' is " + kept.what;
  std::error_code error;
  if (fs::is_directory(path, error)) return "the log file '" + path + "' is a directory";
  // Only a regular file is read: reading a FIFO would wait for a writer. A device (/dev/null) takes
  // lines as before.
  if (fs::is_regular_file(path, error)) {
    if (HoldsProject(path)) return "the log file '" + path + "' holds a project, which log lines would break";
    if (!HoldsLogOrNothing(path))
      return "the log file '" + path + "' holds something other than a log, which log lines would harm";
  }
  // Non-blocking: a FIFO nobody reads is refused here instead of holding the command.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0)
    return "cannot open the log file '" + path +
           "': " + std::error_code(errno, std::generic_category()).message();
  close(fd);
  return {};
}

DtmLogWatch::DtmLogWatch(std::string path) : path_(std::move(path)), start_(SizeOf(path_)) {}

std::vector<std::string> DtmLogWatch::Problems() const {
  std::ifstream in(path_, std::ios::binary);
  // A file begun anew since (it grew full and was renamed) is read from its start.
  if (SizeOf(path_) >= start_) in.seekg(static_cast<std::streamoff>(start_));
  std::vector<std::string> problems;
  for (std::string line; std::getline(in, line);)
    if (std::string problem = ProblemOf(line); !problem.empty()) problems.push_back(problem);
  return problems;
}

}  // namespace frame
