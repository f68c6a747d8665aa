// Which device variables of a data set differ from the device: those an offline change (an offline
// save, an import) gave a new text since the last transfer that made the device and the data set
// equal. The marks are kept in the data set's repository, so a saved project keeps them.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "devicedtm/family/data_set_exchange.h"
#include "dtmbase/persistence/persistence_manager.h"
#include "dtmbase/persistence/repository.h"

namespace family {

// The repository key of the names of the marked variables, separated by blanks.
inline constexpr char16_t kChangedVariablesKey[] = u"m_dtmVariables.changed";

// What an instance keeps of its offline changes besides the data set: when each row last took one,
// in offline changes counted since the instance began. An upload knows the count at the frame's
// request, so its store keeps every change made later, however long the upload waited to run.
// Guarded by the data set's hold.
struct OfflineChangeCount {
  std::uint64_t count = 0;             // offline changes that gave a variable a new value, and imports
  std::vector<std::uint64_t> rowLast;  // per table row: `count` at its last change; 0: none
};

// A handle, cheap to copy, on what the instance owns. Values, marks and the data-set state change
// together under the data set's hold (CPersistenceManager::HoldDataSet), so a transfer never unmarks
// a variable an offline change gave a text it did not see, and a save never writes half a change.
class DataSetChanges {
 public:
  DataSetChanges(CPersistenceManager& persistence, const DataSetView& dataSet, OfflineChangeCount& offline)
      : m_persistence(persistence), m_dataSet(dataSet), m_offline(offline) {}

  const DataSetView& DataSet() const { return m_dataSet; }
  IRepository& Repository() const { return m_persistence.GetRepository(); }
  // The data set's hold, for a caller whose change or copy reaches beyond the variables (an import
  // sets the tag and the bus information too, an export copies the bus information): taken around
  // the calls below, it makes the whole one step for a save, an upload's store and each other.
  std::unique_lock<std::recursive_mutex> Hold() const { return m_persistence.HoldDataSet(); }

  // An offline change: `offered` holds one entry per table row (none: the row keeps its text). Every
  // value is checked first (data_set_values.h); an unusable one raises and stores nothing. A device
  // variable whose value changes (a byte of it, for hex text) takes the text the device would give
  // back, is marked and makes the data set modified; true when one did. With `intoRepository` (an
  // import) each value taken is also kept under its variable's key, and counts as set now whether it
  // changed or not, so that an upload requested before keeps it.
  bool Change(const std::vector<std::optional<std::u16string>>& offered, bool intoRepository = false) const;
  // The offline changes so far: what an upload takes when the frame asks for it.
  std::uint64_t OfflineChangesSoFar() const;
  // What the device gave: every variable takes its entry's text and none stays marked, but a row an
  // offline change gave a text after `offlineChangesSeen` (the upload's request) keeps it, marked
  // where it differs from the device's. The device is then no longer modified, and the data set holds
  // all data unless a row stays marked.
  void TakeFromDevice(const std::vector<std::optional<std::u16string>>& texts,
                      std::uint64_t offlineChangesSeen) const;
  // The text of every variable as one step: what a download sends.
  std::vector<std::u16string> Texts() const;
  // The device now holds `sent` (one text per table row): a variable still holding its text is
  // unmarked; one changed meanwhile stays marked, and the data set stays modified.
  void DeviceHolds(const std::vector<std::u16string>& sent) const;

  // The mark of every table row.
  std::vector<bool> Marks() const;
  // The offline view of the data set (reply 9100): its values with their marks, taken together.
  std::u16string ViewDocument() const;

 private:
  std::vector<bool> ReadMarks() const;
  void WriteMarks(const std::vector<bool>& marks) const;
  // After a transfer made the device and the data set equal but for the marked rows.
  void SetTransferredState(const std::vector<bool>& marks) const;

  CPersistenceManager& m_persistence;
  DataSetView m_dataSet;
  OfflineChangeCount& m_offline;
};

}  // namespace family
