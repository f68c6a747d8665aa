/*
 * Converts the changed values of simulated devices to and from an XML file and rebuilds devices
 * from them. Reading goes from ReadStoredDevices through StoredDevicesFromXml to a Reader, which
 * replays each device's values on a new simulated slave and keeps what ChangedValues finds
 * different. Writing goes through WriteProjectDevices, which settles the file's identity before it
 * replaces the file. RestoredDevice is the counterpart of ChangedValues: it puts the kept values
 * back on a new device. Broken content ends in ProjectFileError, except in DevicesIdOf, which
 * answers an empty identity.
 */
#include "frame/host/device_values_file.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>

#include "com/text.h"
#include "frame/host/project_file.h"
#include "frame/host/simulated_devices.h"
#include "frame/host/stored_xml.h"
#include "xml/dom.h"

namespace frame {
namespace {

constexpr char16_t kRoot[] = u"DtmFrameDevices";
constexpr char16_t kVersion[] = u"1";
constexpr char16_t kId[] = u"id";
constexpr char16_t kDevice[] = u"Device";
constexpr char16_t kValue[] = u"Value";
constexpr char kWhat[] = "simulated devices file";
constexpr std::int64_t kHighestEntry = 255;

std::string Describe(const sim::SlaveValue& value) {
  return "slot " + std::to_string(value.slot) + " index " + std::to_string(value.index) +
         (value.entry ? " entry " + std::to_string(*value.entry) : std::string()) + " (" +
         std::to_string(value.bytes.size()) + " bytes)";
}

// Checks the elements of one file. The const methods still count in the mutable fields, so each
// file needs a Reader of its own: a second file read with the same one would have its devices
// refused as listed twice.
class Reader {
 public:
  explicit Reader(std::string fileName) : fileName_(std::move(fileName)) {}

  // Does not return, which is what lets the callers dereference an optional right after their
  // check.
  [[noreturn]] void Fail(const std::string& what) const {
    throw ProjectFileError(std::string(kWhat) + " '" + fileName_ + "' is not valid: " + what +
                           "; remove it to start the simulated devices afresh");
  }

  // Reads a required attribute as a decimal from 0 to `high`. A busAddress of 127 with `high` 126
  // fails with "Device number 2 has a busAddress that is no number from 0 to 126"; `where`
  // supplies the start of the message.
  std::int64_t Number(const xml::Node& element, const char16_t* name, std::int64_t high,
                      const std::string& where) const {
    const auto text = element.GetAttribute(name);
    if (!text) Fail(where + " has no " + Narrow(name));
    const auto value = com::ParseDecimalStrict(*text, 0, high);
    const bool vowel = std::u16string_view(u"aeiou").find(name[0]) != std::u16string_view::npos;
    if (!value)
      Fail(where + (vowel ? " has an " : " has a ") + Narrow(name) + " that is no number from 0 to " +
           std::to_string(high));
    return *value;
  }

  sim::SlaveValue ReadValue(const xml::Node& element, const std::string& device) const {
    const std::string where = device + " value number " + std::to_string(++values_);
    sim::SlaveValue value;
    // The limit of 255 is what keeps this narrowing, and the next, from losing bits.
    value.slot = static_cast<std::uint8_t>(Number(element, u"slot", 255, where));
    value.index = static_cast<std::uint8_t>(Number(element, u"index", 255, where));
    // Without the attribute `entry` stays unset, which is different from entry 0.
    if (element.GetAttribute(u"entry"))
      value.entry = static_cast<std::size_t>(Number(element, u"entry", kHighestEntry, where));
    const auto bytes = com::HexToBytes(element.GetAttribute(u"bytes").value_or(u""));
    // A missing attribute, text that is not hex and an empty value all end here, so a stored value
    // has at least one byte.
    if (!bytes || bytes->empty()) Fail(where + " has no bytes in hex");
    value.bytes = *bytes;
    return value;
  }

  void ReadDevice(const xml::Node& element, StoredDevices& devices) const {
    // Each device before this one was either added to listed_ or ended the reading, so the size
    // plus one is this device's position in the file.
    const std::string where = "Device number " + std::to_string(listed_.size() + 1);
    const auto address = static_cast<std::uint8_t>(Number(element, u"busAddress", 126, where));
    const std::u16string library = element.GetAttribute(u"library").value_or(u"");
    const std::vector<std::u16string> known = SimulatedLibraries();
    // Must come before the device is made below, where the result of SimulatedDeviceFor is
    // dereferenced unchecked.
    if (std::find(known.begin(), known.end(), library) == known.end())
      Fail(where + " is of a kind the simulator has not ('" + Narrow(library) + "')");
    const std::string device = "the " + Narrow(library) + " device at bus address " + std::to_string(address);
    std::vector<sim::SlaveValue> values;
    for (const xml::Node& child : element.ChildElements()) {
      if (child.Name() != kValue) Fail(device + " holds an unknown element '" + Narrow(child.Name()) + "'");
      values.push_back(ReadValue(child, device));
    }
    sim::CSimulatedSlave slave = *SimulatedDeviceFor(library);
    // Replayed in file order on a new device, which itself decides whether it has a place for the
    // slot, index and entry.
    for (const sim::SlaveValue& value : values)
      if (!slave.Restore(value)) Fail(device + " has no value at " + Describe(value));
    // Recorded even if no value turns out changed: such a device never reaches `devices`, so a
    // second listing would go unnoticed there. Two libraries at one address are different keys and
    // both pass.
    if (!listed_.insert(DeviceKey{address, library}).second) Fail(device + " is listed twice");
    // Kept as the devices give their values back (each once, in their order, none a new device has),
    // so that a file written by hand is not taken for a changed device and rewritten.
    if (std::vector<sim::SlaveValue> changed = ChangedValues(library, slave); !changed.empty())
      devices.emplace(DeviceKey{address, library}, std::move(changed));
  }

 private:
  std::string fileName_;
  mutable std::size_t values_ = 0;
  mutable std::set<DeviceKey> listed_;
};

}  // namespace

std::string DeviceValuesPath(const std::string& projectPath) {
  return FollowLinks(projectPath).string() + ".bus";
}

std::string NewDevicesId() {
  std::random_device random;
  std::string id;
  // Four words of eight hex digits each make 32 characters; the ninth place in `text` is for the
  // terminating null.
  for (int word = 0; word < 4; ++word) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(random()));
    id += text;
  }
  return id;
}

std::string DevicesIdOf(const std::string& path) {
  // A file of another kind is turned away by its root element before it is read as a devices file.
  if (!HoldsStoredDevices(FollowLinks(path).string())) return {};
  try {
    xml::Document document;
    if (!document.LoadXmlUtf8(ReadWholeFile(path, kWhat), nullptr)) return {};
    return Narrow(document.DocumentElement().GetAttribute(kId).value_or(u""));
  } catch (const ProjectFileError&) {
    return {};
  }
}

std::string StoredDevicesToXml(const StoredDevices& devices, const std::string& id) {
  xml::Document document;
  document.LoadXml(u"<?xml version='1.0' encoding='UTF-8' ?><DtmFrameDevices/>");
  xml::Node root = document.DocumentElement();
  root.SetAttribute(u"version", kVersion);
  if (!id.empty()) root.SetAttribute(kId, com::FromUtf8(id));
  // The map is sorted by address, then library, so equal contents give the same text whatever
  // order the devices were added in.
  for (const auto& [key, values] : devices) {
    root.AppendText(u"\n  ");  // a device, and each value, on a line of its own
    xml::Node device = root.AppendElement(kDevice);
    device.SetAttribute(u"busAddress", com::FormatDecimal(key.first));
    device.SetAttribute(u"library", key.second);
    for (const sim::SlaveValue& value : values) {
      device.AppendText(u"\n    ");
      xml::Node element = device.AppendElement(kValue);
      element.SetAttribute(u"slot", com::FormatDecimal(value.slot));
      element.SetAttribute(u"index", com::FormatDecimal(value.index));
      if (value.entry)
        element.SetAttribute(u"entry", com::FormatDecimal(static_cast<std::int64_t>(*value.entry)));
      element.SetAttribute(u"bytes", com::BytesToHex(value.bytes));
    }
    // Puts the closing tag on its own line; a device without values gets no inner text.
    if (!values.empty()) device.AppendText(u"\n  ");
  }
  if (!devices.empty()) root.AppendText(u"\n");
  return document.XmlUtf8() + "\n";
}

StoredDevices StoredDevicesFromXml(const std::string& utf8, const std::string& fileName) {
  const Reader reader(fileName);
  xml::Document document;
  const xml::Node root = LoadStoredRoot(document, utf8, kRoot, kVersion, "devices file",
                                        [&reader](const std::string& what) { reader.Fail(what); });
  StoredDevices devices;
  for (const xml::Node& child : root.ChildElements()) {
    if (child.Name() != kDevice) reader.Fail("unknown element '" + Narrow(child.Name()) + "'");
    reader.ReadDevice(child, devices);
  }
  return devices;
}

StoredDevices ReadStoredDevices(const std::string& path) {
  std::error_code error;
  // Looks at the link itself, not its target: a link that leads nowhere goes on to ReadWholeFile
  // instead of passing for a project with nothing stored.
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) return {};
  return StoredDevicesFromXml(ReadWholeFile(path, kWhat), path);
}

std::string WriteProjectDevices(const std::string& projectPath, const StoredDevices& devices,
                                const std::string& id) {
  const std::string path = DeviceValuesPath(projectPath);
  // Has to be read before the write below replaces the file, or the old identity would be lost.
  std::string written = id.empty() ? DevicesIdOf(path) : id;
  if (written.empty()) written = NewDevicesId();
  WriteFileAtomically(path, StoredDevicesToXml(devices, written), kWhat, BesideProject(projectPath));
  return written;
}

bool HoldsStoredDevices(const std::string& path) {
  return HoldsDocument(path, kRoot);
}

std::vector<sim::SlaveValue> ChangedValues(const std::u16string& library, const sim::CSimulatedSlave& slave) {
  std::vector<sim::SlaveValue> now = slave.Values();
  const auto fresh = SimulatedDeviceFor(library);
  const std::vector<sim::SlaveValue> before = fresh ? fresh->Values() : std::vector<sim::SlaveValue>{};
  // Values are compared by position, which means something only when both lists are equally long.
  // Otherwise all of them count as changed, as they do for a library the simulator does not know.
  if (before.size() != now.size()) return now;
  std::vector<sim::SlaveValue> changed;
  for (std::size_t k = 0; k < now.size(); ++k)
    if (now[k] != before[k]) changed.push_back(now[k]);
  return changed;
}

sim::CSimulatedSlave RestoredDevice(const std::u16string& library,
                                    const std::vector<sim::SlaveValue>& values) {
  auto slave = SimulatedDeviceFor(library);
  if (!slave) throw ProjectFileError("the simulator has no " + Narrow(library) + " device");
  // Values are applied in the order given, and the first one the device refuses ends the restore,
  // so no half-restored device reaches the caller.
  for (const sim::SlaveValue& value : values)
    if (!slave->Restore(value))
      throw ProjectFileError("the " + Narrow(library) + " device has no value at " + Describe(value));
  // The move is needed: `*slave` is not a local variable by name, so a plain return would copy the
  // device.
  return std::move(*slave);
}

}  // namespace frame
