#include "dtmbase/persistence/repository.h"

#include "com/errors.h"

void CRepository::SetValue(const std::u16string& key, const com::Variant& value) {
  std::lock_guard lock(mutex_);
  entries_.insert_or_assign(key, value);
  dirty_ = true;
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
