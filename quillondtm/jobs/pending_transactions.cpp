/*
 * Counts held places in one process-wide atomic: Acquire adds first and takes the one back when
 * the sum passes kLimit, so two threads can't both get the tenth place.
 */
#include "quillondtm/jobs/pending_transactions.h"

#include <atomic>

namespace quillon {

namespace {
std::atomic<int> CurrentQueueSize{0};
}  // namespace

bool CPendingTransaction::Acquire() {
  if (held_) return true;
  if (++CurrentQueueSize > kLimit) {
    --CurrentQueueSize;
    return false;
  }
  held_ = true;
  return true;
}

void CPendingTransaction::Release() {
  if (!held_) return;
  held_ = false;
  --CurrentQueueSize;
}

int CPendingTransaction::Current() {
  return CurrentQueueSize.load();
}

}  // namespace quillon
