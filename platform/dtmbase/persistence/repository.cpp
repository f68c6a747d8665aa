/*
 * Holds keys and values in a sorted map, with each access under one mutex. Every store sets the
 * dirty flag and raises a counter. A save takes the counter together with the entries and later
 * hands it back, so the flag is cleared only if no store came between.
 */
#include "dtmbase/persistence/repository.h"

#include <algorithm>
#include <cstring>

#include "com/errors.h"

bool CodeUnitOrder::operator()(const std::u16string& a, const std::u16string& b) const {
  const std::size_t common = std::min(a.size(), b.size());
  constexpr std::size_t kStep = 4;  // units compared as one 8-byte block: equal or not is all it tells
  std::size_t i = 0;
  while (i + kStep <= common && std::memcmp(a.data() + i, b.data() + i, kStep * sizeof(char16_t)) == 0)
    i += kStep;
  while (i < common && a[i] == b[i]) ++i;
  // For "ab" and "abc" the shared 2 units are equal, so the lengths decide and "ab" comes first.
  // Equal keys give false both ways, as std::map requires.
  return i < common ? a[i] < b[i] : a.size() < b.size();
}

void CRepository::SetValue(const std::u16string& key, const com::Variant& value) {
  std::lock_guard lock(mutex_);
  entries_.insert_or_assign(key, value);
  dirty_ = true;
  ++stores_;
}

com::Variant CRepository::GetValue(const std::u16string& key) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(key);
  if (it == entries_.end()) THROW_BASE_EXCEPTION(0, u"CRepository: Item not found");
  return it->second;
}

bool CRepository::Contains(const std::u16string& key) const {
  std::lock_guard lock(mutex_);
  return entries_.contains(key);
}

std::vector<std::pair<std::u16string, com::Variant>> CRepository::Entries() const {
  std::lock_guard lock(mutex_);
  return {entries_.begin(), entries_.end()};
}

std::vector<std::pair<std::u16string, com::Variant>> CRepository::Entries(std::uint64_t& stores) const {
  std::lock_guard lock(mutex_);
  stores = stores_;
  return {entries_.begin(), entries_.end()};
}

std::size_t CRepository::Count() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

bool CRepository::IsDirty() const {
  std::lock_guard lock(mutex_);
  return dirty_;
}

void CRepository::ClearDirty() {
  std::lock_guard lock(mutex_);
  dirty_ = false;
}

void CRepository::ClearDirtyUnlessStoredSince(std::uint64_t stores) {
  std::lock_guard lock(mutex_);
  // A store of an equal value also raises the counter, so the flag then stays set.
  if (stores_ == stores) dirty_ = false;
}
