// CStringObject: one persistent text of the data set (a tag, a setting, a device variable).
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "dtmbase/persistence/persistence.h"

// Get and set are atomic with respect to each other: the frame's thread and a DTM's worker may touch
// the same object, and a reader never sees a value half replaced.
class CStringObject : public IPersistence {
 public:
  CStringObject() = default;  // "" and dirty
  CStringObject(const CStringObject&) = delete;
  CStringObject& operator=(const CStringObject&) = delete;

  // Replaces the value and marks the object dirty, unless the text equals the value (a null text
  // counts as ""); then nothing changes.
  void SetValue(const std::optional<std::u16string>& value);
  std::u16string GetValue() const;

  // The stored text is the value. Loading takes the text of the first StringObject element when the
  // text is an XML document holding one, else the whole text; it never fails.
  void LoadFromString(const std::u16string& text) override;
  std::u16string SaveToString() const override { return GetValue(); }
  bool IsDirty() const override;
  void ClearDirty() override;
  void ClearDirtyIfSaved(const std::u16string& saved) override;

 private:
  mutable std::mutex mutex_;
  std::u16string value_;
  bool dirty_ = true;
};
