// The base library's logger, one per library in the process. The first configuration that opens its
// file holds; a file that cannot be opened means no log, never a failure. Every entry is also kept
// in memory (the latest ones) so that tests can read entries back.
//
// The file stays small: once it holds the size limit, it is renamed to the same name with ".1"
// (replacing the older one, never a file that is no log: then the file grows on) and a new file begins.
// Several libraries and processes write the same file; a logger whose file another one renamed goes on in the
// new file. The environment variable KRN_LOG_FILE, when set, names the file every configuration writes
// instead of its own, and KRN_LOG_LEVEL ("LOG_LEVEL_INFO" ...) the most detailed level written instead of the
// configured one: the program hosting the libraries chooses for all of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "com/errors.h"

enum LogLevel : int {
  LOG_LEVEL_ERROR = 0,
  LOG_LEVEL_WARNING = 1,
  LOG_LEVEL_INFO = 2,
  LOG_LEVEL_TRACE = 3,
  LOG_LEVEL_LIBRARY_TRACE = 4,  // most detailed
};

// "LOG_LEVEL_ERROR" ... ; the short word ("ERROR") is what a log line shows.
std::u16string LogLevelName(LogLevel level);

struct LogEntry {
  LogLevel level = LOG_LEVEL_ERROR;
  std::u16string tag;
  SourceLocation where;
  std::u16string text;
  std::u16string detail;
};

class CLogger {
 public:
  static CLogger& Instance();

  // "<Configuration outFile='...' logLevel='LOG_LEVEL_...' [truncate='1'] />". Answers true when this
  // configuration opened its file and holds from now on; false when one holds already, the text is
  // not such a configuration, or the file cannot be opened.
  bool Configure(const std::u16string& configuration);
  bool IsConfigured() const;
  std::string OutFile() const;
  // The size at which the file is renamed to "<file>.1" and begun anew.
  void SetSizeLimit(std::uintmax_t bytes);
  static constexpr std::uintmax_t kDefaultSizeLimit = std::uintmax_t{1024} * 1024;

  // Writes an entry at or above the configured level (most detailed: LIBRARY_TRACE) to the file.
  void Log(LogLevel level, const std::u16string& tag, const SourceLocation& where, const std::u16string& text,
           const std::u16string& detail = {});

  // The latest entries of every level, oldest first; for tests.
  std::vector<LogEntry> Entries() const;
  void ClearEntries();
  // Drops the configuration and closes the file, so that a test can configure again.
  void ResetForTests();

 private:
  CLogger() = default;
  static constexpr std::size_t kKeptEntries = 4096;
  bool OpenLocked(bool truncate);
  void CloseLocked();
  // Before a write: follows a rename another logger made, and renames a full file.
  void KeepSmallLocked();
  mutable std::mutex mutex_;
  int fd_ = -1;
  std::string outFile_;
  std::uintmax_t sizeLimit_ = kDefaultSizeLimit;
  LogLevel level_ = LOG_LEVEL_LIBRARY_TRACE;
  std::deque<LogEntry> entries_;
};

// "<Configuration outFile='" + JoinPath(directory, "log.txt") + "' logLevel='LOG_LEVEL_LIBRARY_TRACE' />",
// the path written as an XML attribute value.
std::u16string LoggerConfigurationFor(const std::string& directory);
// Whether log lines may go into the regular file at `path`: it is empty or begins with a log line
// ("2026-01-02 10:00:00.000 [INFO] ..."). Anything else (a project, a registry, a text) is no log, and
// lines appended to it would harm it. False when it cannot be read.
bool HoldsLogOrNothing(const std::string& path);

// Joins a directory and a file name: an empty directory is "./"; a '/' goes between them unless the
// directory ends with one.
std::string JoinPath(const std::string& directory, const std::string& file);

// Logging from the base library with the caller's place.
#define KRN_LOG(level, tag, text, detail) CLogger::Instance().Log((level), (tag), KRN_HERE, (text), (detail))
