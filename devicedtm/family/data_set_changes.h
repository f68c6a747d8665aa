// Which device variables of a data set differ from the device: those an offline change (an offline
// save, an import) gave a new text since the last transfer that made the device and the data set
// equal. The marks are kept in the data set's repository, so a saved project keeps them.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "devicedtm/family/data_set_exchange.h"
#include "dtmbase/persistence/repository.h"

namespace family {

// The repository key of the names of the marked variables, separated by blanks.
inline constexpr char16_t kChangedVariablesKey[] = u"m_dtmVariables.changed";

// A handle, cheap to copy, on what the instance owns. Values and marks change together under
// `lock`, the one lock of the instance's data set, so a transfer never unmarks a variable an offline
// change gave a text it did not see.
class DataSetChanges {
 public:
  DataSetChanges(std::mutex& lock, const DataSetView& dataSet, IRepository& repository)
      : m_lock(lock), m_dataSet(dataSet), m_repository(repository) {}

  const DataSetView& DataSet() const { return m_dataSet; }
  IRepository& Repository() const { return m_repository; }

  // An offline change: `texts` holds one entry per table row (none: the row keeps its text). A
  // device variable whose text changes is marked; true when one did.
  bool Change(const std::vector<std::optional<std::u16string>>& texts) const;
  // What the device gave: every variable takes its entry's text and none stays marked.
  void TakeFromDevice(const std::vector<std::optional<std::u16string>>& texts) const;
  // The text of every variable as one step: what a download sends.
  std::vector<std::u16string> Texts() const;
  // The device now holds `sent` (one text per table row): a variable still holding its text is
  // unmarked; one changed meanwhile stays marked.
  void DeviceHolds(const std::vector<std::u16string>& sent) const;

  // The mark of every table row.
  std::vector<bool> Marks() const;
  // The offline view of the data set (reply 9100): its values with their marks, taken together.
  std::u16string ViewDocument() const;
  bool AnyMarked() const;

 private:
  std::vector<bool> ReadMarks() const;
  void WriteMarks(const std::vector<bool>& marks) const;

  std::mutex& m_lock;
  DataSetView m_dataSet;
  IRepository& m_repository;
};

}  // namespace family
