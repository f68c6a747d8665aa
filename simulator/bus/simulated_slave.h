// One PROFIBUS slave: its ident number and its parameters by (slot, index), each with its byte
// length, answering reads and writes as a PA device does.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "com/text.h"
#include "simulator/profiles/device_profile.h"

namespace sim {

enum class BusStatus {
  Ok,
  NoSlave,           // nothing answers at the address
  UnknownParameter,  // the slave has no parameter at (slot, index)
  ReadOnly,          // the slave refused a write to a read-only parameter
  BadData,           // the write data is not hex of whole bytes
  WrongLength,       // the slave refused a write of another length than the parameter's
  OutOfRange,        // the slave refused a table selector that selects no entry
  Failed,            // injected: the access fails
  Refused,           // injected: the slave answers the parameter with a DP-V1 read or write error
  Cancelled,         // the caller stopped waiting (its stop token)
};

enum class AccessKind { Read, Write };

// A refusal as a PA device answers it: the DP-V1 error (decode 0x80, code 1, code 2) and its name;
// none for an access the slave took, or one that never reached a slave's parameters.
struct Dpv1Refusal {
  std::uint8_t errorCode1;
  const char* name;
};
std::optional<Dpv1Refusal> RefusalOf(BusStatus status, AccessKind kind = AccessKind::Write);
// The refusal as the errorCode of a DP-V1 answer: decode 0x80, code 1, code 2 0 ("80B100").
std::u16string ErrorCodeText(const Dpv1Refusal& refusal);

// One value a slave holds: a parameter's, or with `entry` one entry of the table the parameter shows.
struct SlaveValue {
  std::uint8_t slot = 0;
  std::uint8_t index = 0;
  std::optional<std::size_t> entry;
  com::Bytes bytes;
  bool operator==(const SlaveValue&) const = default;
};

struct SlaveParameter {
  com::Bytes value;  // its length is the parameter's: a write of another length is refused
  bool writable = true;
};

class CSimulatedSlave {
 public:
  explicit CSimulatedSlave(std::uint16_t identNumber = 0) : identNumber_(identNumber) {}
  // A slave holding the profile's parameters with their initial values and its tables. Throws
  // std::invalid_argument for a profile with problems (see ProfileProblems).
  static CSimulatedSlave FromProfile(const DeviceProfile& profile);

  std::uint16_t IdentNumber() const { return identNumber_; }
  // Sets a parameter, its length being that of `value`.
  void SetParameter(std::uint8_t slot, std::uint8_t index, com::Bytes value, bool writable = true);
  SlaveParameter* Find(std::uint8_t slot, std::uint8_t index);
  const SlaveParameter* Find(std::uint8_t slot, std::uint8_t index) const;
  std::size_t ParameterCount() const { return parameters_.size(); }

  // A table the device shows one entry at a time: the one-byte selector (slot, selectorIndex) picks
  // the entry that reads and writes of (slot, entryIndex) reach. The selector starts at entry 0; the
  // entries' length is the entry parameter's.
  void AddTable(std::uint8_t slot, std::uint8_t selectorIndex, std::uint8_t entryIndex,
                std::vector<com::Bytes> entries);

  // A parameter's bytes as a read answers them (a table's selected entry), or nothing.
  std::optional<com::Bytes> Value(std::uint8_t slot, std::uint8_t index) const;
  // Takes a write of whole bytes, or refuses it and keeps what the parameter holds.
  BusStatus Write(std::uint8_t slot, std::uint8_t index, const com::Bytes& bytes);

  // Every value the slave holds, parameters and table entries, in a fixed order: what a device keeps
  // while it is switched off.
  std::vector<SlaveValue> Values() const;
  // Sets a value as Values gave it, writable or not; false, with nothing changed, when the slave has
  // no such parameter or entry or its length differs.
  bool Restore(const SlaveValue& value);

 private:
  struct Table {
    std::uint8_t selectorIndex;
    std::vector<com::Bytes> entries;
  };
  // The table whose entry parameter is (slot, index), or null.
  const Table* TableAt(std::uint8_t slot, std::uint8_t index) const;
  std::size_t Selected(std::uint8_t slot, const Table& table) const;

  std::uint16_t identNumber_;
  std::map<std::pair<std::uint8_t, std::uint8_t>, SlaveParameter> parameters_;
  std::map<std::pair<std::uint8_t, std::uint8_t>, Table> tables_;  // by entry parameter
};

}  // namespace sim
