#include "devicedtm/family/data_set_changes.h"

#include <algorithm>

#include "com/variant.h"

namespace family {

std::vector<bool> DataSetChanges::ReadMarks() const {
  std::vector<bool> marks(m_dataSet.table.size(), false);
  std::u16string names;
  try {
    names = m_repository.GetValue(kChangedVariablesKey).bstr().value_or(u"");
  } catch (...) {
    return marks;  // nothing changed since the instance began, or a project from before the marks
  }
  // A name the table does not hold (a project edited by hand) marks nothing.
  std::size_t begin = 0;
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
  if (marks == ReadMarks()) return;
  std::u16string names;
  for (std::size_t row = 0; row < marks.size(); ++row)
    if (marks[row]) names += (names.empty() ? u"" : u" ") + m_dataSet.table[row].name;
  m_repository.SetValue(kChangedVariablesKey, com::Variant::Bstr(names));
}

bool DataSetChanges::Change(const std::vector<std::optional<std::u16string>>& texts) const {
  std::lock_guard lock(m_lock);
  std::vector<bool> marks = ReadMarks();
  bool changed = false;
  for (std::size_t row = 0; row < marks.size() && row < texts.size(); ++row) {
    if (!texts[row] || m_dataSet.variables[row].GetValue() == *texts[row]) continue;
    m_dataSet.variables[row].SetValue(*texts[row]);
    // PVTypeTRD never reaches the device, so it cannot differ from it.
    marks[row] = m_dataSet.table[row].address.has_value();
    changed = changed || marks[row];
  }
  WriteMarks(marks);
  return changed;
}

void DataSetChanges::TakeFromDevice(const std::vector<std::optional<std::u16string>>& texts) const {
  std::lock_guard lock(m_lock);
  for (std::size_t row = 0; row < m_dataSet.table.size() && row < texts.size(); ++row)
    if (texts[row]) m_dataSet.variables[row].SetValue(*texts[row]);
  WriteMarks(std::vector<bool>(m_dataSet.table.size(), false));
}

std::vector<std::u16string> DataSetChanges::Texts() const {
  std::lock_guard lock(m_lock);
  std::vector<std::u16string> texts;
  texts.reserve(m_dataSet.table.size());
  for (const CStringObject& variable : m_dataSet.variables) texts.push_back(variable.GetValue());
  return texts;
}

void DataSetChanges::DeviceHolds(const std::vector<std::u16string>& sent) const {
  std::lock_guard lock(m_lock);
  std::vector<bool> marks = ReadMarks();
  for (std::size_t row = 0; row < marks.size() && row < sent.size(); ++row)
    if (m_dataSet.variables[row].GetValue() == sent[row]) marks[row] = false;
  WriteMarks(marks);
}

std::vector<bool> DataSetChanges::Marks() const {
  std::lock_guard lock(m_lock);
  return ReadMarks();
}

std::u16string DataSetChanges::ViewDocument() const {
  std::lock_guard lock(m_lock);
  return OfflineViewDocument(m_dataSet, ReadMarks());
}

bool DataSetChanges::AnyMarked() const {
  const std::vector<bool> marks = Marks();
  return std::find(marks.begin(), marks.end(), true) != marks.end();
}

}  // namespace family
