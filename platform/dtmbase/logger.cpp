/*
 * Writes log lines to one file that several processes may share, and keeps the latest entries in
 * memory. Configure opens the file once; Log then passes warnings and errors to the listener,
 * stores the entry, filters by level, lets KeepSmallLocked follow or perform a rename, and writes
 * the line. A full file is renamed only over nothing or over something that itself reads as a log.
 * The methods ending in Locked expect the caller to hold the mutex.
 */
#include "dtmbase/logger.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iomanip>
#include <optional>
#include <sstream>
#include <string_view>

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

// "2026-01-02 10:00:00.000 [": where every line of the log begins, the level word follows.
constexpr std::string_view kLineStartShape = "0000-00-00 00:00:00.000 [";

// In the shape a '0' stands for any digit and every other character must match exactly. One of the
// known level words and "] " must follow, so a text that merely starts with a date is not taken
// for a log.
bool BeginsAsLogLine(std::string_view head) {
  if (head.size() < kLineStartShape.size()) return false;
  for (std::size_t k = 0; k < kLineStartShape.size(); ++k) {
    const bool digit = head[k] >= '0' && head[k] <= '9';
    if (kLineStartShape[k] == '0' ? !digit : head[k] != kLineStartShape[k]) return false;
  }
  head.remove_prefix(kLineStartShape.size());
  for (const auto& row : kLevels) {
    std::string word = com::ToUtf8(row.name);
    word.erase(0, std::string_view("LOG_LEVEL_").size());
    if (head.starts_with(word + "] ")) return true;
  }
  return false;
}

// Whether the rename of a full log may put it at `older`: nothing is there, or an earlier part of a log.
bool MayReplace(const std::string& older) {
  // With lstat a symbolic link is judged as itself and refused, as it is no regular file. An error
  // other than "does not exist" refuses too, since what lies there is then unknown.
  struct stat status {};
  if (lstat(older.c_str(), &status) != 0) return errno == ENOENT;
  return S_ISREG(status.st_mode) && HoldsLogOrNothing(older);
}

}  // namespace

bool HoldsLogOrNothing(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting for a writer when the path names a pipe; the
  // regular-file check below then turns it away.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat status {};
  // Enough for the longest line start: 25 characters of shape, 13 of LIBRARY_TRACE and 2 of "] "
  // make 40.
  char head[64];
  ssize_t got = -1;
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) got = read(fd, head, sizeof head);
  close(fd);
  // Zero bytes read means an empty file, which may become a log; -1 stays for a non-regular file
  // or a failed read and gives false.
  return got == 0 || (got > 0 && BeginsAsLogLine(std::string_view(head, static_cast<std::size_t>(got))));
}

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
  // An open descriptor is what marks the logger as configured, so a second configuration is turned
  // down here.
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
  // A missing or unknown level name leaves the most detailed level. An unknown name in the
  // environment variable gives the same result, without falling back to the configured level.
  LogLevel level = LOG_LEVEL_LIBRARY_TRACE;
  if (levelText) {
    for (const auto& row : kLevels)
      if (*levelText == row.name) level = row.level;
  }
  const auto truncate = root.GetAttribute(u"truncate");
  const char* chosen = std::getenv("KRN_LOG_FILE");
  // Only the path is replaced: a configuration without its own outFile has been refused above even
  // when the variable is set.
  outFile_ = chosen && *chosen ? chosen : com::ToUtf8(*outFile);
  if (!OpenLocked(truncate && (*truncate == u"1" || *truncate == u"true"))) {
    // Leaves the logger unconfigured, so a later configuration can still take hold.
    outFile_.clear();
    return false;
  }
  level_ = level;
  return true;
}

bool CLogger::OpenLocked(bool truncate) {
  // O_APPEND puts each write at the current end of the file, which keeps several loggers from
  // overwriting one another's lines.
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
  // The path is missing or leads to another inode or device than the open descriptor: another
  // logger has moved the file away, and this one must reopen by name.
  const bool renamed =
      stat(outFile_.c_str(), &named) != 0 || named.st_ino != mine.st_ino || named.st_dev != mine.st_dev;
  if (!renamed) {
    // The size is checked before the write, so the last line may pass the limit: with a limit of
    // 1000, a file of 990 bytes still takes a line of 100, and the next entry renames it at 1090.
    if (static_cast<std::uintmax_t>(mine.st_size) < sizeLimit_) return;
    // A file at ".1" that is no log is kept, and so is one a rename cannot replace: this file grows on,
    // as a log too long beats no log.
    const std::string older = outFile_ + ".1";
    if (!MayReplace(older) || std::rename(outFile_.c_str(), older.c_str()) != 0) return;
  }
  CloseLocked();
  // Opened without truncation, because another logger may already have written to the new file. If
  // this fails, fd_ is -1 and the logger counts as unconfigured.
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
  // Called before the mutex is taken, so a listener that itself logs or queries the logger does
  // not deadlock.
  if (level <= LOG_LEVEL_WARNING) dtmlog::Notify(level, tag, text, detail);
  std::lock_guard lock(mutex_);
  // Stored whatever the level and even without a file; beyond 4096 entries the oldest goes.
  entries_.push_back(LogEntry{level, tag, where, text, detail});
  if (entries_.size() > kKeptEntries) entries_.pop_front();
  // Smaller numbers are more severe: with level_ at LOG_LEVEL_INFO (2), a trace entry (3) stops
  // here.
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
  // The reopening in KeepSmallLocked may have failed, so the descriptor is checked again.
  if (fd_ < 0) return;
  // One write per line: the lines of several writers never mix within a line.
  const std::string bytes = line.str();
  // write may take only part of the bytes, and the loop continues from there; on an error the rest
  // of the line is dropped.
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
  // The kept entries stay; ClearEntries drops those.
  std::lock_guard lock(mutex_);
  CloseLocked();
  outFile_.clear();
  level_ = LOG_LEVEL_LIBRARY_TRACE;
  sizeLimit_ = kDefaultSizeLimit;
}

// "logs" and "logs/" both give "logs/log.txt" for the file "log.txt".
std::string JoinPath(const std::string& directory, const std::string& file) {
  if (directory.empty()) return "./" + file;
  if (directory.back() == '/') return directory + file;
  return directory + '/' + file;
}

std::u16string LoggerConfigurationFor(const std::string& directory) {
  return u"<Configuration outFile='" + xml::EscapeAttribute(com::FromUtf8(JoinPath(directory, "log.txt"))) +
         u"' logLevel='LOG_LEVEL_LIBRARY_TRACE' />";
}
