// Where the DTMs log, and what they logged while the frame did one thing. Every DTM library writes
// "log.txt" beside its module unless the user chose one file for all (KRN_LOG_FILE, dtmframe --log).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace frame {

// The log of the modules in the module folder: the chosen file, else "log.txt" there.
std::string DefaultLogFile();
// The log a dtmframe command gives its DTMs when --log names none: the chosen file (KRN_LOG_FILE), else
// "log.txt" in dtmframe's folder of the user's state folder ($XDG_STATE_HOME/dtmframe, else
// ~/.local/state/dtmframe), which the user may write whoever owns the build; DefaultLogFile() when the
// user has no home.
std::string CommandLogFile();
// Makes the folder CommandLogFile() names (mode 0700, as the user's own) when it is the state folder's.
void MakeCommandLogFolder();
// Makes every DTM library loaded from now on log into `path`. Sets the environment: call it before any
// thread starts, as the command line does.
void UseLogFile(const std::string& path);

// Makes every DTM library loaded from now on write entries up to `level` ("LOG_LEVEL_INFO" ...) into
// its log, whatever its own configuration says. Sets the environment, as UseLogFile.
void UseLogLevel(const std::string& level);

// Why the DTMs could not log into `path`, or empty when they can. The file is opened for appending
// (and so made when missing). Refused: a directory; a regular file that is neither empty nor begins as
// a log (a project, a registry, any other data); and the files the command keeps, whether they exist
// yet or not: the class registry and, for each of `projects`, the project, its FILE.bus, FILE.lock
// and the lock of the devices file (FILE.bus.lock, beside the file its links lead to).
std::string LogFileProblem(const std::string& path, const std::vector<std::string>& projects);

// Remembers how far a log file reached; answers what was added since at warning level or worse.
class DtmLogWatch {
 public:
  explicit DtmLogWatch(std::string path);
  // The text of each warning and error added since, without time, tag and source place ("C++
  // Exception (bad value)"); a base-library error by the text of its code ("Device type not supported").
  std::vector<std::string> Problems() const;

 private:
  std::string path_;
  std::uintmax_t start_ = 0;
};

}  // namespace frame
