// A small test data set behind a persistence manager, with a host that records what the manager
// asks of its DTM and frame, and an encoder that lays out stored streams independently of the code
// under test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "com/stream.h"
#include "com/text.h"
#include "dtmbase/persistence/bus_information.h"
#include "dtmbase/persistence/persistence_manager.h"
#include "dtmbase/persistence/string_object.h"

namespace persist_test {

using Bytes = std::vector<std::uint8_t>;

inline const std::u16string kDeviceTypeXml =
    u"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml' manufacturerId='78' deviceTypeId='1'>"
    u"<fdt:VersionInformation name='TST' version='1.00' vendor='Korlen' date='2020-01-01'/>"
    u"</fdt:DtmDeviceType>";

class RecordingHost : public IPersistenceHost {
 public:
  DtmState state = DtmState::Up;
  bool acceptDeviceType = true;
  bool hasContainer = true;
  bool grantLock = true;
  bool grantUnlock = true;
  bool throwInNotification = false;
  std::function<void(CDeviceType&)> initNew;

  int verifyCalls = 0, initNewCalls = 0, parameterChanged = 0, saveRequests = 0, lockCalls = 0,
      unlockCalls = 0;
  std::vector<int> notifications;
  std::vector<std::uint32_t> stateNotes;
  std::vector<bool> modifiedNotes;
  std::vector<std::u16string> errors, warnings;

  DtmState GetDtmState() override { return state; }
  bool VerifyDeviceType(CDeviceType& deviceType) override {
    ++verifyCalls;
    return acceptDeviceType && deviceType.GetVerInfo_Name() == u"TST";
  }
  void InitNew(CDeviceType& deviceType) override {
    ++initNewCalls;
    if (initNew) initNew(deviceType);
  }
  void OnStateNotification(int code) override {
    notifications.push_back(code);
    if (throwInNotification) throw std::runtime_error("hook failed");
  }
  void OnDataSetStateChanged(std::uint32_t s) override { stateNotes.push_back(s); }
  void OnModifiedInDeviceChanged(bool modified) override { modifiedNotes.push_back(modified); }
  void SignalParameterChanged() override { ++parameterChanged; }
  void SignalSaveRequest() override { ++saveRequests; }
  bool HasContainer() override { return hasContainer; }
  bool LockDataSet() override {
    ++lockCalls;
    return grantLock;
  }
  bool UnlockDataSet() override {
    ++unlockCalls;
    return grantUnlock;
  }
  void LogError(const std::u16string& text) override { errors.push_back(text); }
  void LogWarning(const std::u16string& text) override { warnings.push_back(text); }

  // Whether the last error logged carries this code.
  bool LastErrorHasCode(int code) const {
    return !errors.empty() &&
           errors.back().find(u"ErrorCode=" + com::FormatDecimal(code)) != std::u16string::npos;
  }
};

// The test data set: tag, bus information, PVTypeTRD and two variables, registered in this order.
struct Variable {
  const char16_t* name;
  const char16_t* defaultValue;
};
inline const std::vector<Variable> kVariables{{u"PVTypeTRD", u"0000"}, {u"Alpha", u"08"}, {u"Beta", u"0080"}};
inline constexpr std::size_t kObjectCount = 5;

inline std::u16string KeyOf(const std::u16string& name) {
  return name == u"PVTypeTRD" ? name : u"m_dtmVariables.m_o" + name;
}

// A DTM instance as far as its data set goes: a recording host, its manager and the core's objects.
struct Instance {
  RecordingHost host;
  CPersistenceManager manager{host};
  CStringObject tag;
  CMasterSlaveBusInfo bus;
  std::vector<std::unique_ptr<CStringObject>> variables;

  Instance() {
    for (std::size_t i = 0; i < kVariables.size(); ++i)
      variables.push_back(std::make_unique<CStringObject>());
    host.initNew = [this](CDeviceType&) { SetDefaults(); };
  }

  // The core's init-new hook.
  void SetDefaults() {
    tag.SetValue(u"TST1");
    manager.Register(tag);
    bus.SetBusAddress(0);
    manager.Register(bus);
    for (std::size_t i = 0; i < kVariables.size(); ++i) {
      variables[i]->SetValue(kVariables[i].defaultValue);
      manager.Register(*variables[i]);
      manager.GetRepository().SetValue(KeyOf(kVariables[i].name),
                                       com::Variant::Bstr(variables[i]->GetValue()));
    }
  }

  // IDtm InitNew, then the state in which the frame saves.
  void InitNew() {
    CDeviceType deviceType;
    deviceType.LoadFromXML(kDeviceTypeXml);
    SetDefaults();
    manager.SetDeviceType(deviceType);
    host.state = DtmState::Configured;
  }

  Bytes Save(bool clearDirty = true) {
    com::ComPtr<com::CMemoryStream> stream(new com::CMemoryStream());
    EXPECT_EQ(manager.WriteToStream(*stream, clearDirty), S_OK);
    return stream->bytes();
  }

  HRESULT Load(const Bytes& bytes) {
    com::ComPtr<com::CMemoryStream> stream(new com::CMemoryStream(bytes));
    return manager.ReadFromStream(*stream);
  }

  std::vector<std::u16string> Values() const {
    std::vector<std::u16string> values{tag.GetValue(), bus.SaveToString()};
    for (const auto& v : variables) values.push_back(v->GetValue());
    return values;
  }
};

// Little-endian encoder of the stored format, written from the layout rather than from the code.
class Encoder {
 public:
  Encoder& U16(std::uint16_t v) {
    return Raw({static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
  }
  Encoder& U32(std::uint32_t v) {
    return Raw({static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)});
  }
  Encoder& Utf16(const std::u16string& text) {
    for (char16_t c : text) U16(c);
    return *this;
  }
  Encoder& Text(const std::u16string& text) {
    return U32(static_cast<std::uint32_t>(2 * text.size())).Utf16(text);
  }
  Encoder& Bstr(const std::u16string& text) {
    return U16(8).U32(static_cast<std::uint32_t>(2 * text.size() + 2)).Utf16(text).U16(0);
  }
  Encoder& Raw(const Bytes& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
  }
  Bytes bytes;
};

inline constexpr char16_t kIdentifier[] = u"786733B6-1A38-4008-8279-35199C31106C";

}  // namespace persist_test
