// The warnings and errors the DTMs log while a command runs, shown on the error stream as they come:
// the log file beside the modules is not where a user looks.
#pragma once

#include <atomic>
#include <cstddef>

#include "frame/host/console.h"

namespace frame {

class DtmLogEcho {
 public:
  explicit DtmLogEcho(Console& console);  // listens from now on
  ~DtmLogEcho();
  DtmLogEcho(const DtmLogEcho&) = delete;
  DtmLogEcho& operator=(const DtmLogEcho&) = delete;

  std::size_t Count() const { return count_; }  // warnings and errors so far

 private:
  std::atomic<std::size_t> count_{0};
};

}  // namespace frame
