/*
 * Models one slave as parameters by (slot, index), with entry tables laid over some of them. The
 * first byte of a table's selector parameter picks the entry that Value and Write reach at the
 * table's index; if it points past the entries, the parameter's own value is used. FromProfile
 * fills both maps, and Values and Restore copy the contents out and back without going through the
 * selector. RefusalOf and ErrorCodeText turn a status into DP-V1 error text.
 */
#include "simulator/bus/simulated_slave.h"

#include <stdexcept>
#include <string>

namespace sim {

std::optional<Dpv1Refusal> RefusalOf(BusStatus status, AccessKind kind) {
  switch (status) {
    case BusStatus::Refused:
      return kind == AccessKind::Read ? Dpv1Refusal{0xA0, "read error"} : Dpv1Refusal{0xA1, "write error"};
    case BusStatus::WrongLength:
      return Dpv1Refusal{0xB1, "write length error"};
    case BusStatus::OutOfRange:
      return Dpv1Refusal{0xB7, "invalid range"};
    // Ok, ReadOnly and UnknownParameter, among others, have no error code here, so the caller has
    // to handle an empty result.
    default:
      return std::nullopt;
  }
}

std::u16string ErrorCodeText(const Dpv1Refusal& refusal) {
  // An errorCode1 of 0xA0 gives the text 80A000.
  return u"80" + com::BytesToHex({refusal.errorCode1, 0});
}

CSimulatedSlave CSimulatedSlave::FromProfile(const DeviceProfile& profile) {
  // Has to come before the rows are read, since the hex conversions below are dereferenced without
  // a test.
  const auto problems = ProfileProblems(profile);
  if (!problems.empty()) {
    throw std::invalid_argument("Device profile '" + std::string(profile.name) + "': " + problems.front());
  }
  CSimulatedSlave slave(profile.identNumber);
  for (const ProfileRow& row : profile.rows) {
    slave.SetParameter(row.slot, row.index, *com::HexToBytes(com::FromUtf8(row.initial)), row.writable);
  }
  for (const ProfileEntryTable& table : profile.tables) {
    // The rows must be set by now: a table needs both of its parameters, and the length of the
    // entry parameter's value sets the length of the initial entries.
    const SlaveParameter* entry = slave.Find(table.slot, table.entryIndex);
    if (!entry || !slave.Find(table.slot, table.selectorIndex))
      throw std::invalid_argument("Device profile '" + std::string(profile.name) +
                                  "': a table without its parameters");
    std::vector<com::Bytes> entries;
    for (std::size_t n = 0; n < table.entries; ++n)
      entries.push_back(*com::HexToBytes(com::FromUtf8(EntryInitialValue(table, n, entry->value.size()))));
    slave.AddTable(table.slot, table.selectorIndex, table.entryIndex, std::move(entries));
  }
  return slave;
}

void CSimulatedSlave::SetParameter(std::uint8_t slot, std::uint8_t index, com::Bytes value, bool writable) {
  parameters_[{slot, index}] = SlaveParameter{std::move(value), writable};
}

SlaveParameter* CSimulatedSlave::Find(std::uint8_t slot, std::uint8_t index) {
  const auto it = parameters_.find({slot, index});
  return it == parameters_.end() ? nullptr : &it->second;
}

const SlaveParameter* CSimulatedSlave::Find(std::uint8_t slot, std::uint8_t index) const {
  // The cast only shares the lookup; the other Find changes nothing, and the result is const
  // again.
  return const_cast<CSimulatedSlave*>(this)->Find(slot, index);
}

void CSimulatedSlave::AddTable(std::uint8_t slot, std::uint8_t selectorIndex, std::uint8_t entryIndex,
                               std::vector<com::Bytes> entries) {
  // Replaces the selector's earlier value with one zero byte, so entry 0 is selected and a later
  // write to the selector must be one byte long.
  SetParameter(slot, selectorIndex, {0});
  tables_[{slot, entryIndex}] = Table{selectorIndex, std::move(entries)};
}

const CSimulatedSlave::Table* CSimulatedSlave::TableAt(std::uint8_t slot, std::uint8_t index) const {
  const auto it = tables_.find({slot, index});
  return it == tables_.end() ? nullptr : &it->second;
}

std::size_t CSimulatedSlave::Selected(std::uint8_t slot, const Table& table) const {
  const SlaveParameter* selector = Find(slot, table.selectorIndex);
  // Without a selector value this gives the number of entries, which is no valid index, so callers
  // fall back to the parameter's own value.
  return selector && !selector->value.empty() ? selector->value[0] : table.entries.size();
}

std::optional<com::Bytes> CSimulatedSlave::Value(std::uint8_t slot, std::uint8_t index) const {
  const SlaveParameter* parameter = Find(slot, index);
  if (!parameter) return std::nullopt;
  if (const Table* table = TableAt(slot, index)) {
    const std::size_t n = Selected(slot, *table);
    // With 3 entries, a selector of 2 gives the last one and a selector of 3 the parameter's own
    // value.
    if (n < table->entries.size()) return table->entries[n];
  }
  return parameter->value;
}

BusStatus CSimulatedSlave::Write(std::uint8_t slot, std::uint8_t index, const com::Bytes& bytes) {
  // No parameter is empty, so an empty write is as malformed as one of odd length.
  if (bytes.empty()) return BusStatus::BadData;
  SlaveParameter* parameter = Find(slot, index);
  if (!parameter) return BusStatus::UnknownParameter;
  if (!parameter->writable) return BusStatus::ReadOnly;
  if (bytes.size() != parameter->value.size()) return BusStatus::WrongLength;
  // One selector may serve several tables, so each is checked before anything is stored. With 3
  // entries, 0 to 2 are taken and 3 is OutOfRange. Reading bytes[0] relies on the empty test
  // above.
  for (const auto& [at, table] : tables_) {
    if (at.first == slot && table.selectorIndex == index && bytes[0] >= table.entries.size())
      return BusStatus::OutOfRange;
  }
  if (Table* table = const_cast<Table*>(TableAt(slot, index))) {
    const std::size_t n = Selected(slot, *table);
    if (n < table->entries.size()) {
      // Only the selected entry changes; the parameter's own value stays as it was.
      table->entries[n] = bytes;
      return BusStatus::Ok;
    }
  }
  parameter->value = bytes;
  return BusStatus::Ok;
}

std::vector<SlaveValue> CSimulatedSlave::Values() const {
  std::vector<SlaveValue> values;
  // A parameter under a table appears here with its own value and no entry number, then once per
  // entry below, which is how Restore tells them apart.
  for (const auto& [at, parameter] : parameters_)
    values.push_back({at.first, at.second, {}, parameter.value});
  for (const auto& [at, table] : tables_)
    for (std::size_t n = 0; n < table.entries.size(); ++n)
      values.push_back({at.first, at.second, n, table.entries[n]});
  return values;
}

// Ignores the writable flag and the selector, so read-only values and unselected entries can be
// put back too.
bool CSimulatedSlave::Restore(const SlaveValue& value) {
  com::Bytes* target = nullptr;
  if (!value.entry) {
    if (SlaveParameter* parameter = Find(value.slot, value.index)) target = &parameter->value;
  } else if (const Table* table = TableAt(value.slot, value.index);
             table && *value.entry < table->entries.size()) {
    target = &const_cast<Table*>(table)->entries[*value.entry];
  }
  // Write compares lengths with the stored value, so a restored one must not change its length.
  // Nothing is changed when false is returned.
  if (!target || target->size() != value.bytes.size()) return false;
  *target = value.bytes;
  return true;
}

}  // namespace sim
