// What the simulated devices of a project keep between commands, as a device keeps its parameters
// while it is switched off: per device (bus address and the DTM library whose device it is) the values
// in which it differs from a new device of its kind. They live in a file beside the project
// ("p.xml.bus"), written under the project's lock, only when a command changed a device.
//
//   <DtmFrameDevices version='1' id='5f0c...'>   (the file's identity, see NewDevicesId)
//     <Device busAddress='3' library='KRN40DTM'>
//       <Value slot='1' index='118' bytes='4B524E...'/>
//       <Value slot='1' index='21' entry='2' bytes='01'/>   (an entry of the table (1, 21) shows)
//     </Device>
//   </DtmFrameDevices>
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "simulator/bus/simulated_slave.h"

namespace frame {

using DeviceKey = std::pair<std::uint8_t, std::u16string>;  // bus address, DTM library
using StoredDevices = std::map<DeviceKey, std::vector<sim::SlaveValue>>;

// "p.xml.bus" beside the file `projectPath` names once its links are followed.
std::string DeviceValuesPath(const std::string& projectPath);

// A devices file is given an identity when it is made, kept by every rewrite, so that a project can
// tell the file it worked with from one made anew in its place (see CheckProjectDevices).
std::string NewDevicesId();
// The identity the devices file at `path` (its links followed) holds; empty when there is no such
// file or it holds none (made by hand or by an earlier version).
std::string DevicesIdOf(const std::string& path);

// UTF-8; `id` empty: none written.
std::string StoredDevicesToXml(const StoredDevices& devices, const std::string& id = {});
// Checks everything: the root and version, each device's bus address and kind (one the simulator
// has), and each value against a new device of that kind. Throws ProjectFileError naming the file.
// Answers the values as ChangedValues gives them: a value listed twice counts once (the last), and
// none equals a new device's.
StoredDevices StoredDevicesFromXml(const std::string& utf8, const std::string& fileName);
// The values in which each device differs from a new one, as a save writes them, whatever form the
// file gives them in. No file: nothing is stored. Throws ProjectFileError.
StoredDevices ReadStoredDevices(const std::string& path);
// Into the FILE.bus of the project (see WriteFileAtomically); a new one gets the project's permission
// bits, as its lock file does. `id`: the file's identity (see NewDevicesId); empty: the one the file
// holds, or a new one. Answers the identity written.
std::string WriteProjectDevices(const std::string& projectPath, const StoredDevices& devices,
                                const std::string& id = {});
// Whether the file is a simulated devices file (its XML root element is one's), sound or not.
bool HoldsStoredDevices(const std::string& path);

// The values of `slave` that differ from a new device of the library's kind.
std::vector<sim::SlaveValue> ChangedValues(const std::u16string& library, const sim::CSimulatedSlave& slave);
// A new device of the library's kind holding `values`; throws ProjectFileError for a value it has no
// place for.
sim::CSimulatedSlave RestoredDevice(const std::u16string& library,
                                    const std::vector<sim::SlaveValue>& values);

}  // namespace frame
