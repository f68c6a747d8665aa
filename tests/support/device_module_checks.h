// What a frame does with the module of any device DTM of the family: find its class in the registry,
// create an instance by ProgID, set it up with the device type of its own information document, save
// it and restore the data set into a second instance. Call the checks inside
// ASSERT_NO_FATAL_FAILURE.
#pragma once

#include <string>

#include "xml/dom.h"

namespace krn::test {

struct DeviceModule {
  std::u16string library;  // the ProgID's first part, as "KRN40DTM"
  const char* classId;
  std::u16string ProgId() const { return library + u".DTMCore.1"; }
};

// The registry lists the module's DTMCore under both ProgIDs as a device DTM.
void ExpectRegisteredAsDeviceDtm(const DeviceModule& module);

// Creates an instance, drives it through Environment, InitNew with its own device type and Config,
// saves it, loads a second instance from the stream and loads that one's exported parameters into
// `exported`. Both instances are then released, and the frame must hear of both.
void CreateSaveAndRestore(const DeviceModule& module, xml::Document& exported);

}  // namespace krn::test
