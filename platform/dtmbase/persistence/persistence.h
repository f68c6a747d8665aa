// IPersistence: an object of the data set that the persistence manager stores as one text, in the
// order it was registered.
#pragma once

#include <string>

class IPersistence {
 public:
  virtual ~IPersistence() = default;
  // Takes the stored text; raises CBaseException when the text cannot be taken.
  virtual void LoadFromString(const std::u16string& text) = 0;
  virtual std::u16string SaveToString() const = 0;
  virtual bool IsDirty() const = 0;
  virtual void ClearDirty() = 0;
  // Clears the flag only while the object still gives `saved`, the text a save wrote: a value set
  // after the save read it stays dirty. The default is one step for objects that change only under
  // the data set's hold (CPersistenceManager::HoldDataSet) or on the save's own thread.
  virtual void ClearDirtyIfSaved(const std::u16string& saved) {
    if (SaveToString() == saved) ClearDirty();
  }

  // Raises exactly when LoadFromString(text) would raise, and changes nothing. A load checks every
  // stored text first so that a stream it refuses leaves the data set untouched. The default suits
  // objects whose load never fails.
  virtual void CheckStoredText(const std::u16string& text) const { (void)text; }
};
