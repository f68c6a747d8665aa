// The bus addresses the DTMs below QuillonDTM's channel hold, as the frame assigns them: a station
// address (0 to 126) to each, and no address to two of them, or both would reach one slave and read
// and write the wrong device.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class IContainerServices;

namespace quillon {

// The highest station address of a PROFIBUS slave (the one a slave has until it is given one).
inline constexpr std::uint8_t kHighestStationAddress = 126;

class CChildAddresses {
 public:
  // Reads the address each of the children holds now. A child the frame does not find, or whose
  // bus information holds no address, holds none. The master's own address is no child's.
  CChildAddresses(IContainerServices& owner, const std::vector<std::u16string>& children,
                  std::optional<std::uint8_t> masterAddress);

  // Why the child may not take the address typed `text`: text that is no station address (no plain
  // decimal number, or one above 126), the master's own address, or one another child holds (named);
  // empty when it may. `holding` is given the system tag of the child that holds the address, when
  // that is why.
  std::u16string Refusal(const std::u16string& child, const std::u16string& text,
                         std::u16string* holding = nullptr) const;
  // The child holds the address from now on.
  void Took(const std::u16string& child, std::uint8_t address) { held_[child] = address; }

 private:
  // The holder as the frame's user knows it: its system tag and, when it has one, its tag.
  std::u16string HolderName(const std::u16string& holder) const;

  IContainerServices& owner_;
  std::optional<std::uint8_t> masterAddress_;
  std::map<std::u16string, std::uint8_t> held_;  // by system tag
};

}  // namespace quillon
