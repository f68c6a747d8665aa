// The transactions accepted and not yet finished, counted over every QuillonDTM instance in the
// process. A transaction holds one place from its acceptance until its execution ends or the job is
// destroyed, whichever comes first, so no path can keep a place for good.
#pragma once

namespace quillon {

class CPendingTransaction {
 public:
  static constexpr int kLimit = 10;

  CPendingTransaction() = default;
  ~CPendingTransaction() { Release(); }
  CPendingTransaction(const CPendingTransaction&) = delete;
  CPendingTransaction& operator=(const CPendingTransaction&) = delete;

  // Takes a place; false (and none taken) when kLimit are taken already.
  bool Acquire();
  // Gives the place back; does nothing when none is held.
  void Release();

  // The places taken in the process (CurrentQueueSize).
  static int Current();

 private:
  bool held_ = false;
};

}  // namespace quillon
