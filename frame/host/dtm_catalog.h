// What the registry and the DTMs' information documents tell a frame about the installed DTMs.
#pragma once

#include <string>
#include <vector>

#include "com/registry.h"

namespace frame {

// One fdt:DtmDeviceType of an information document.
struct DeviceTypeInfo {
  std::u16string manufacturerId;
  std::u16string deviceTypeId;
  std::u16string name, vendor, version, date;  // its fdt:VersionInformation
  std::u16string document;                     // the element alone, as IDtm InitNew takes it
};

struct DtmInfo {
  std::u16string name, vendor, version, date;  // the DTM's own fdt:VersionInformation
  std::vector<DeviceTypeInfo> deviceTypes;
};

// The registered DTM classes (FDT DTM category), by ProgID.
std::vector<com::ClassEntry> RegisteredDtms();
bool IsDeviceDtm(const com::ClassEntry& entry);
// What a registered class that is no DTM is, for messages: "a user-interface control" (it offers
// IDtmActiveXControl) or "a helper class".
std::string KindOfNonDtm(const std::u16string& progId);
// "... is a user-interface control, not a DTM; run 'dtmframe list' to see the registered DTMs"; empty
// for a class of the FDT DTM category.
std::string NotADtm(const com::ClassEntry& entry);

// Reads a DTM information document. Throws FrameError when it is not XML or has no DtmInfo.
DtmInfo ParseDtmInformation(const std::u16string& information);

}  // namespace frame
