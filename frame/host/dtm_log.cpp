#include "frame/host/dtm_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "com/errors.h"
#include "com/text.h"
#include "dtmbase/logger.h"
#include "frame/host/project_file.h"
#include "frame/host/registration.h"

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

void UseLogFile(const std::string& path) {
  // NOLINTNEXTLINE(concurrency-mt-unsafe): no other thread runs yet (above).
  setenv(kChosenLogVariable, fs::absolute(path).lexically_normal().c_str(), 1);
}

void UseLogLevel(const std::string& level) {
  // NOLINTNEXTLINE(concurrency-mt-unsafe): no other thread runs yet, as in UseLogFile.
  setenv(kChosenLevelVariable, level.c_str(), 1);
}

std::string LogFileProblem(const std::string& path, const std::vector<std::string>& projects) {
  std::error_code error;
  const fs::path log = fs::weakly_canonical(path, error);
  for (const std::string& project : projects) {
    std::error_code other;
    if (!project.empty() && !error && fs::weakly_canonical(project, other) == log && !other)
      return "the log file '" + path + "' is the command's project file";
  }
  if (fs::is_directory(path, error)) return "the log file '" + path + "' is a directory";
  // Only a regular file is read: reading a FIFO would wait for a writer.
  if (fs::is_regular_file(path, error) && HoldsProject(path))
    return "the log file '" + path + "' holds a project, which log lines would break";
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
