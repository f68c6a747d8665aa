// The bus information of a device instance: its PROFIBUS master-slave address and access settings,
// stored as a BusInformation XML text and carried in the parameter document.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "dtmbase/persistence/persistence.h"

// Holds the dirty flag of every kind of bus information.
class CBusInformation : public IPersistence {
 public:
  bool IsDirty() const override;
  void ClearDirty() override;

 protected:
  // With mutex_ held.
  void MarkDirtyLocked() { dirty_ = true; }
  void ClearDirtyLocked() { dirty_ = false; }
  mutable std::mutex mutex_;  // guards the derived class's fields too

 private:
  bool dirty_ = true;
};

class CMasterSlaveBusInfo : public CBusInformation {
 public:
  // The address as decimal text; dirty only when the text changes.
  void SetBusAddress(std::uint8_t address);
  // Raises CBaseException when the address text is empty, not plain decimal, or above 255.
  std::uint8_t GetBusAddress() const;

  std::u16string GetBusAddressText() const;
  std::u16string GetBusMasterConfigurationPart() const;
  std::u16string GetReadAccess() const;
  std::u16string GetWriteAccess() const;

  // Takes the attributes of //BusInformation/MasterSlaveBus from an XML text (its own text or a whole
  // parameter document). All four become "" first and stay "" without a BusInformation element.
  // Not XML: CBaseException 526; busAddress or busMasterConfigurationPart missing: 558. On failure
  // nothing changes.
  void Parse(const std::u16string& text);

  // Takes the four fields of `other` as a change (an import): dirty when one differs. Parse, which
  // loads a stored text, clears the flag instead.
  void TakeFrom(const CMasterSlaveBusInfo& other);

  void LoadFromString(const std::u16string& text) override { Parse(text); }
  void CheckStoredText(const std::u16string& text) const override;
  // "<BusInformation xmlns=... >\n<MasterSlaveBus busAddress='..' ... />\n</BusInformation>"
  std::u16string SaveToString() const override;
  // Compares and clears as one step, so a change made between the two is never taken for saved.
  void ClearDirtyIfSaved(const std::u16string& saved) override;

 private:
  struct Fields {
    std::u16string busAddress, busMasterConfigurationPart, readAccess, writeAccess;
    bool operator==(const Fields&) const = default;
  };
  static Fields ParseFields(const std::u16string& text);
  std::u16string SaveToStringLocked() const;  // with mutex_ held
  Fields fields_;
};
