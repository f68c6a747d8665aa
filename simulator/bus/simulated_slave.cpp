#include "simulator/bus/simulated_slave.h"

#include <stdexcept>
#include <string>

namespace sim {

CSimulatedSlave CSimulatedSlave::FromProfile(const DeviceProfile& profile) {
  const auto problems = ProfileProblems(profile);
  if (!problems.empty()) {
    throw std::invalid_argument("Device profile '" + std::string(profile.name) + "': " + problems.front());
  }
  CSimulatedSlave slave(profile.identNumber);
  for (const ProfileRow& row : profile.rows) {
    slave.SetParameter(row.slot, row.index, *com::HexToBytes(com::FromUtf8(row.initial)), row.writable);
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
  return const_cast<CSimulatedSlave*>(this)->Find(slot, index);
}

}  // namespace sim
