// The bus addresses the DTMs below QuillonDTM's channel hold, as the frame assigns them: a station
// address (0 to 126) to each, and no address to two of them, or both would reach one slave and read
// and write the wrong device.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class IContainerServices;

namespace quillon {

// The highest station address of a PROFIBUS slave (the one a slave has until it is given one).
inline constexpr std::uint8_t kHighestStationAddress = 126;

class CChildAddresses {
 public:
  // Reads the address each of the children holds now. A child the frame does not find, or whose
  // bus information holds no address, holds none.
  CChildAddresses(IContainerServices& owner, const std::vector<std::u16string>& children);

  // Why the child may not take the address, naming the child that holds it; empty when it may.
  std::u16string Refusal(const std::u16string& child, std::uint8_t address) const;
  // The child holds the address from now on.
  void Took(const std::u16string& child, std::uint8_t address) { held_[child] = address; }

 private:
  // The holder as the frame's user knows it: its system tag and, when it has one, its tag.
  std::u16string HolderName(const std::u16string& holder) const;

  IContainerServices& owner_;
  std::map<std::u16string, std::uint8_t> held_;  // by system tag
};

}  // namespace quillon
