/*
 * Keeps one rising count of writes behind a mutex and stamps each written address with the count
 * and its writer. A reader takes Current before it reads; WrittenSince later compares that number
 * with the stamps Wrote left, to find what another writer changed meanwhile.
 */
#include "devicedtm/family/write_generations.h"

namespace family {

std::uint64_t WriteGenerations::Current() const {
  std::lock_guard lock(m_lock);
  return m_current;
}

void WriteGenerations::Wrote(const pages::WrittenParameters& written, const std::u16string& writer) {
  if (!written.Any()) return;
  std::lock_guard lock(m_lock);
  // The count rises once per call, so addresses written together share a generation: the first
  // write makes it 2, which counts as newer for a reader that saw 1.
  const Mark mark{++m_current, writer};
  if (written.everything) m_everything = mark;
  for (const pages::Address& address : written.addresses) m_written[{address.slot, address.index}] = mark;
}

pages::WrittenParameters WriteGenerations::WrittenSince(const pages::WrittenParameters& planned,
                                                        std::uint64_t seen,
                                                        const std::u16string& writer) const {
  std::lock_guard lock(m_lock);
  pages::WrittenParameters since;
  // Such a write listed no addresses, so the whole plan has to count as overwritten.
  if (m_everything.Since(seen, writer)) return planned;
  if (planned.everything) {
    for (const auto& [address, mark] : m_written)
      if (mark.Since(seen, writer)) since.addresses.push_back({address.first, address.second});
    return since;
  }
  for (const pages::Address& address : planned.addresses) {
    const auto found = m_written.find({address.slot, address.index});
    if (found != m_written.end() && found->second.Since(seen, writer)) since.addresses.push_back(address);
  }
  return since;
}

}  // namespace family
