/*
 * Keeps a data set's values, its marks and its state in step through offline edits and device
 * transfers. The public calls take the data set's hold first; those that deal with marks turn the
 * stored names into one flag per table row, and the ones that change them write the names back. A
 * running change count, with the count of each row's last change, tells edits made before an
 * upload's request from later ones.
 */
#include "devicedtm/family/data_set_changes.h"

#include <algorithm>

#include "com/variant.h"
#include "devicedtm/family/data_set_values.h"
#include "dtmbase/persistence/data_set_state.h"

namespace family {

// Takes no hold itself; the calls that reach it already have it.
std::vector<bool> DataSetChanges::ReadMarks() const {
  std::vector<bool> marks(m_dataSet.table.size(), false);
  std::u16string names;
  try {
    names = Repository().GetValue(kChangedVariablesKey).bstr().value_or(u"");
  } catch (...) {
    return marks;  // nothing changed since the instance began, or a project from before the marks
  }
  // A name the table does not hold (a project edited by hand) marks nothing.
  std::size_t begin = 0;
  // For "A B" (size 3) begin goes 0, 2, 4 and the loop ends; the missing blank after the last name
  // is cut to the text's size.
  while (begin < names.size()) {
    const std::size_t end = std::min(names.find(u' ', begin), names.size());
    const std::u16string_view name(names.data() + begin, end - begin);
    for (std::size_t row = 0; row < marks.size(); ++row)
      if (m_dataSet.table[row].name == name) marks[row] = true;
    begin = end + 1;
  }
  return marks;
}

void DataSetChanges::WriteMarks(const std::vector<bool>& marks) const {
  // Equal marks leave the repository entry untouched, so a call that moves no mark does not even
  // create the key.
  if (marks == ReadMarks()) return;
  std::u16string names;
  // Names are joined by single blanks, so a variable name must hold none. With no row marked the
  // text is empty and reads back as no marks.
  for (std::size_t row = 0; row < marks.size(); ++row)
    if (marks[row]) names += (names.empty() ? u"" : u" ") + m_dataSet.table[row].name;
  Repository().SetValue(kChangedVariablesKey, com::Variant::Bstr(names));
}

void DataSetChanges::SetTransferredState(const std::vector<bool>& marks) const {
  m_persistence.SetIsModifiedInDevice(false);
  const bool anyMarked = std::find(marks.begin(), marks.end(), true) != marks.end();
  m_persistence.SetDataSetState(anyMarked ? kDataSetValidModified : kDataSetAllDataLoaded);
}

bool DataSetChanges::Change(const std::vector<std::optional<std::u16string>>& offered,
                            bool intoRepository) const {
  const auto hold = m_persistence.HoldDataSet();
  const OfferedValues texts = CheckOfferedValues(m_dataSet, offered);
  std::vector<bool> marks = ReadMarks();
  // Rows changed by one call share one number: at count 4 each gets 5, and an upload that saw 4
  // keeps them. The count itself moves only once a row takes the number.
  const std::uint64_t change = m_offline.count + 1;
  m_offline.rowLast.resize(marks.size(), 0);
  bool changed = false;
  for (std::size_t row = 0; row < marks.size() && row < texts.size(); ++row) {
    if (!texts[row]) continue;
    CStringObject& variable = m_dataSet.variables[row];
    // Compared before the value is set. A row that does not differ keeps its text and whatever
    // mark it had.
    const bool differs = !SameValue(variable.GetValue(), *texts[row]);
    if (differs) variable.SetValue(StoredValue(*texts[row]));
    if (intoRepository) {
      Repository().SetValue(m_dataSet.table[row].key, com::Variant::Bstr(variable.GetValue()));
      // What an import sets is the user's, changed or not: an upload requested before it keeps it.
      m_offline.rowLast[row] = m_offline.count = change;
    }
    if (!differs) continue;
    m_offline.rowLast[row] = m_offline.count = change;
    // PVTypeTRD never reaches the device, so it cannot differ from it.
    marks[row] = m_dataSet.table[row].address.has_value();
    // A change to PVTypeTRD alone leaves this false, so the data-set state stays as it is.
    changed = changed || marks[row];
  }
  WriteMarks(marks);
  if (changed) m_persistence.SetDataSetState(kDataSetValidModified);
  return changed;
}

std::uint64_t DataSetChanges::OfflineChangesSoFar() const {
  const auto hold = m_persistence.HoldDataSet();
  return m_offline.count;
}

void DataSetChanges::TakeFromDevice(const std::vector<std::optional<std::u16string>>& texts,
                                    std::uint64_t offlineChangesSeen) const {
  const auto hold = m_persistence.HoldDataSet();
  std::vector<bool> marks = ReadMarks();
  for (std::size_t row = 0; row < m_dataSet.table.size(); ++row) {
    // With 4 seen at the request, a row last changed at 5 is kept and one changed at 4 takes the
    // device's text.
    const bool kept = row < m_offline.rowLast.size() && m_offline.rowLast[row] > offlineChangesSeen;
    const std::optional<std::u16string> text = row < texts.size() ? texts[row] : std::nullopt;
    if (kept) {
      // The user's change made after the frame asked for the upload stays; it may equal the device's.
      marks[row] = text && !SameValue(m_dataSet.variables[row].GetValue(), *text);
      continue;
    }
    if (text) m_dataSet.variables[row].SetValue(*text);
    marks[row] = false;
  }
  WriteMarks(marks);
  SetTransferredState(marks);
}

std::vector<std::u16string> DataSetChanges::Texts() const {
  const auto hold = m_persistence.HoldDataSet();
  std::vector<std::u16string> texts;
  texts.reserve(m_dataSet.table.size());
  for (const CStringObject& variable : m_dataSet.variables) texts.push_back(variable.GetValue());
  return texts;
}

void DataSetChanges::DeviceHolds(const std::vector<std::u16string>& sent) const {
  const auto hold = m_persistence.HoldDataSet();
  std::vector<bool> marks = ReadMarks();
  // If "0A" was sent and the variable has since become "0B", its mark stays; rows that were never
  // marked are unaffected.
  for (std::size_t row = 0; row < marks.size() && row < sent.size(); ++row)
    if (SameValue(m_dataSet.variables[row].GetValue(), sent[row])) marks[row] = false;
  WriteMarks(marks);
  SetTransferredState(marks);
}

std::vector<bool> DataSetChanges::Marks() const {
  const auto hold = m_persistence.HoldDataSet();
  return ReadMarks();
}

std::u16string DataSetChanges::ViewDocument() const {
  const auto hold = m_persistence.HoldDataSet();
  return OfflineViewDocument(m_dataSet, ReadMarks());
}

}  // namespace family
