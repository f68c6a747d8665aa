// The key and value repository stored with the data set.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "com/variant.h"

class IRepository {
 public:
  virtual ~IRepository() = default;
  // Inserts or replaces; always marks the repository dirty, also for an equal value.
  virtual void SetValue(const std::u16string& key, const com::Variant& value) = 0;
  // A copy; a missing key raises CBaseException "CRepository: Item not found".
  virtual com::Variant GetValue(const std::u16string& key) const = 0;
};

// Ascending order of UTF-16 code units (unsigned; a prefix comes first), as std::u16string's own
// operator<. That one compares a unit at a time, while the keys share long prefixes
// ("m_dtmVariables.m_o...") and a project loads thousands of them: this one passes over equal units
// four at a time before it compares the first that differs.
struct CodeUnitOrder {
  bool operator()(const std::u16string& a, const std::u16string& b) const;
};

// Keys in code-unit order, the order the stored stream lists them in. Guarded by a lock: a job thread
// may read a setting while the frame's thread imports.
class CRepository : public IRepository {
 public:
  void SetValue(const std::u16string& key, const com::Variant& value) override;
  com::Variant GetValue(const std::u16string& key) const override;
  bool Contains(const std::u16string& key) const;
  // The entries in key order.
  std::vector<std::pair<std::u16string, com::Variant>> Entries() const;
  // The same, and in the same step the count of stores so far, which ClearDirtyUnlessStoredSince takes.
  std::vector<std::pair<std::u16string, com::Variant>> Entries(std::uint64_t& stores) const;
  std::size_t Count() const;

  bool IsDirty() const;
  void ClearDirty();
  // Clears the flag only when nothing was stored since Entries gave `stores`: what a save wrote is
  // then all the repository holds.
  void ClearDirtyUnlessStoredSince(std::uint64_t stores);

 private:
  mutable std::mutex mutex_;
  std::map<std::u16string, com::Variant, CodeUnitOrder> entries_;
  bool dirty_ = true;
  std::uint64_t stores_ = 0;
};
