// When each parameter was last written by this DTM, so that a write built from bytes read before
// another writer changed them is refused rather than put back. The count rises with each write; a
// page answer carries the count its bytes were read at, and a write that carries one is checked
// against it. A writer's own writes never hold its next write back: it sent what it shows.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "devicedtm/family/page_set.h"

namespace family {

class WriteGenerations {
 public:
  // The count the device's parameters stand at now: a read made after this shows each as written.
  std::uint64_t Current() const;
  // The parameters were written (or may have been) by `writer` (empty: the DTM itself, a download).
  void Wrote(const pages::WrittenParameters& written, const std::u16string& writer);
  // Those of `planned` written after count `seen` by another writer than `writer` (an empty writer
  // is another writer to every one); `everything` stands for every parameter written.
  pages::WrittenParameters WrittenSince(const pages::WrittenParameters& planned, std::uint64_t seen,
                                        const std::u16string& writer) const;

 private:
  struct Mark {
    std::uint64_t generation = 0;
    std::u16string writer;
    bool Since(std::uint64_t seen, const std::u16string& by) const {
      return generation > seen && (writer.empty() || writer != by);
    }
  };
  mutable std::mutex m_lock;
  std::uint64_t m_current = 1;  // from 1: an answer that carries 0 carries none
  std::map<std::pair<std::int32_t, std::int32_t>, Mark> m_written;
  Mark m_everything;  // the last write that may have reached any parameter
};

}  // namespace family
