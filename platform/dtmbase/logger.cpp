#include "dtmbase/logger.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iomanip>
#include <optional>
#include <sstream>

#include "com/text.h"
#include "dtmbase/log_listener.h"
#include "xml/dom.h"

namespace {

struct LevelName {
  LogLevel level;
  const char16_t* name;
};
constexpr LevelName kLevels[] = {
    {LOG_LEVEL_ERROR, u"LOG_LEVEL_ERROR"},
    {LOG_LEVEL_WARNING, u"LOG_LEVEL_WARNING"},
    {LOG_LEVEL_INFO, u"LOG_LEVEL_INFO"},
    {LOG_LEVEL_TRACE, u"LOG_LEVEL_TRACE"},
    {LOG_LEVEL_LIBRARY_TRACE, u"LOG_LEVEL_LIBRARY_TRACE"},
};

std::string Timestamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm parts{};
  localtime_r(&seconds, &parts);
  std::ostringstream out;
  out << std::put_time(&parts, "%Y-%m-%d %H:%M:%S") << '.' << std::setw(3) << std::setfill('0') << millis;
  return out.str();
}

}  // namespace

std::u16string LogLevelName(LogLevel level) {
  for (const auto& row : kLevels)
    if (row.level == level) return row.name;
  return u"LOG_LEVEL_?";
}

CLogger& CLogger::Instance() {
  static CLogger logger;
  return logger;
}

bool CLogger::Configure(const std::u16string& configuration) {
  std::lock_guard lock(mutex_);
  if (fd_ >= 0) return false;
  xml::Document document;
  if (!document.LoadXml(configuration)) return false;
  const xml::Node root = document.DocumentElement();
  if (root.LocalName() != u"Configuration") return false;
  const auto outFile = root.GetAttribute(u"outFile");
  if (!outFile || outFile->empty()) return false;
  const char* chosenLevel = std::getenv("KRN_LOG_LEVEL");
  const auto levelText = chosenLevel && *chosenLevel ? std::optional(com::FromUtf8(chosenLevel))
                                                     : root.GetAttribute(u"logLevel");
  LogLevel level = LOG_LEVEL_LIBRARY_TRACE;
  if (levelText) {
    for (const auto& row : kLevels)
      if (*levelText == row.name) level = row.level;
  }
  const auto truncate = root.GetAttribute(u"truncate");
  const char* chosen = std::getenv("KRN_LOG_FILE");
  outFile_ = chosen && *chosen ? chosen : com::ToUtf8(*outFile);
  if (!OpenLocked(truncate && (*truncate == u"1" || *truncate == u"true"))) {
    outFile_.clear();
    return false;
  }
  level_ = level;
  return true;
}

bool CLogger::OpenLocked(bool truncate) {
  fd_ = open(outFile_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (truncate ? O_TRUNC : 0), 0644);
  return fd_ >= 0;
}

void CLogger::CloseLocked() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

void CLogger::KeepSmallLocked() {
  struct stat mine {};
  struct stat named {};
  if (fstat(fd_, &mine) != 0) return;
  const bool renamed =
      stat(outFile_.c_str(), &named) != 0 || named.st_ino != mine.st_ino || named.st_dev != mine.st_dev;
  if (!renamed) {
    if (static_cast<std::uintmax_t>(mine.st_size) < sizeLimit_) return;
    // A failed rename keeps writing on: a log too long beats no log.
    if (std::rename(outFile_.c_str(), (outFile_ + ".1").c_str()) != 0) return;
  }
  CloseLocked();
  OpenLocked(false);
}

bool CLogger::IsConfigured() const {
  std::lock_guard lock(mutex_);
  return fd_ >= 0;
}

std::string CLogger::OutFile() const {
  std::lock_guard lock(mutex_);
  return outFile_;
}

void CLogger::SetSizeLimit(std::uintmax_t bytes) {
  std::lock_guard lock(mutex_);
  sizeLimit_ = bytes;
}

void CLogger::Log(LogLevel level, const std::u16string& tag, const SourceLocation& where,
                  const std::u16string& text, const std::u16string& detail) {
  if (level <= LOG_LEVEL_WARNING) dtmlog::Notify(level, tag, text, detail);
  std::lock_guard lock(mutex_);
  entries_.push_back(LogEntry{level, tag, where, text, detail});
  if (entries_.size() > kKeptEntries) entries_.pop_front();
  if (fd_ < 0 || level > level_) return;
  std::u16string levelWord = LogLevelName(level);
  levelWord.erase(0, std::u16string_view(u"LOG_LEVEL_").size());
  std::ostringstream line;
  line << Timestamp() << " [" << com::ToUtf8(levelWord) << "] " << com::ToUtf8(tag) << ": "
       << com::ToUtf8(text);
  if (!detail.empty()) line << " (" << com::ToUtf8(detail) << ')';
  line << " at " << where.file << '(' << where.line << ')';
  if (!where.function.empty()) line << ' ' << where.function;
  line << '\n';
  KeepSmallLocked();
  if (fd_ < 0) return;
  // One write per line: the lines of several writers never mix within a line.
  const std::string bytes = line.str();
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

std::vector<LogEntry> CLogger::Entries() const {
  std::lock_guard lock(mutex_);
  return {entries_.begin(), entries_.end()};
}

void CLogger::ClearEntries() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

void CLogger::ResetForTests() {
  std::lock_guard lock(mutex_);
  CloseLocked();
  outFile_.clear();
  level_ = LOG_LEVEL_LIBRARY_TRACE;
  sizeLimit_ = kDefaultSizeLimit;
}

std::string JoinPath(const std::string& directory, const std::string& file) {
  if (directory.empty()) return "./" + file;
  if (directory.back() == '/') return directory + file;
  return directory + '/' + file;
}

std::u16string LoggerConfigurationFor(const std::string& directory) {
  return u"<Configuration outFile='" + xml::EscapeAttribute(com::FromUtf8(JoinPath(directory, "log.txt"))) +
         u"' logLevel='LOG_LEVEL_LIBRARY_TRACE' />";
}
