// The key and value repository stored with the data set.
#pragma once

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
  std::size_t Count() const;

  bool IsDirty() const;
  void ClearDirty();

 private:
  mutable std::mutex mutex_;
  std::map<std::u16string, com::Variant, CodeUnitOrder> entries_;
  bool dirty_ = true;
};
