// One PROFIBUS slave: its ident number and its parameters by (slot, index).
#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "com/text.h"
#include "simulator/profiles/device_profile.h"

namespace sim {

struct SlaveParameter {
  com::Bytes value;
  bool writable = true;
};

class CSimulatedSlave {
 public:
  explicit CSimulatedSlave(std::uint16_t identNumber = 0) : identNumber_(identNumber) {}
  // A slave holding the profile's parameters with their initial values. Throws
  // std::invalid_argument for a profile with problems (see ProfileProblems).
  static CSimulatedSlave FromProfile(const DeviceProfile& profile);

  std::uint16_t IdentNumber() const { return identNumber_; }
  void SetParameter(std::uint8_t slot, std::uint8_t index, com::Bytes value, bool writable = true);
  SlaveParameter* Find(std::uint8_t slot, std::uint8_t index);
  const SlaveParameter* Find(std::uint8_t slot, std::uint8_t index) const;
  std::size_t ParameterCount() const { return parameters_.size(); }

 private:
  std::uint16_t identNumber_;
  std::map<std::pair<std::uint8_t, std::uint8_t>, SlaveParameter> parameters_;
};

}  // namespace sim
