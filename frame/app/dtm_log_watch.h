// The warnings and errors the DTMs log while a command runs, shown on the error stream as they come:
// the log file beside the modules is not where a user looks.
#pragma once

#include <atomic>
#include <cstddef>

#include "frame/host/console.h"

namespace frame {

class DtmLogWatch {
 public:
  explicit DtmLogWatch(Console& console);  // listens from now on
  ~DtmLogWatch();
  DtmLogWatch(const DtmLogWatch&) = delete;
  DtmLogWatch& operator=(const DtmLogWatch&) = delete;

  std::size_t Count() const { return count_; }  // warnings and errors so far

 private:
  std::atomic<std::size_t> count_{0};
};

}  // namespace frame
