// A small DTM core for the base library's tests: it records every hook it sees (in order, with its
// argument) and its answers are set by the test through a script shared by all instances.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "com/object.h"
#include "dtmbase/dtm_base.h"
#include "dtmbase/dtm_core.h"
#include "fdt/communication.h"
#include "support/recording_frame.h"

namespace krn::test {

inline constexpr CLSID kTestClassId = com::MakeGuid("0F5C1D6A-9B7E-4E36-A1C2-3D4E5F607182");
inline constexpr char16_t kTestDeviceType[] =
    u"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
    u"<fdt:VersionInformation name='TestDevice' vendor='Korlen' version='1.00' date='2026-01-01'/>"
    u"</fdt:DtmDeviceType>";
inline constexpr char16_t kOtherDeviceType[] =
    u"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
    u"<fdt:VersionInformation name='OtherDevice' vendor='Korlen' version='1.00' date='2026-01-01'/>"
    u"</fdt:DtmDeviceType>";
inline constexpr char16_t kLocalization[] =
    u"<?xml version='1.0'?><localization><metadata><languages>"
    u"<language lcid='1033' code='en'>English</language><language lcid='1031' code='de'>German</language>"
    u"</languages></metadata><descriptions><string key='FunctionName1'><locale code='en'>Test (en)</locale>"
    u"<locale code='de'>Test (de)</locale></string></descriptions></localization>";

// What the hooks answer; reset by every fixture.
struct CoreScript {
  std::string loggerDirectory;   // "" configures no logger
  bool acceptDeviceType = true;  // compared with the name "TestDevice"
  bool setCommunication = true;
  bool throwInSetCommunication = false;
  bool throwInInitNew = false;
  bool completesReleaseLater = false;
  bool prepareToRelease = true;
  bool invokeResult = true;
  std::function<void(class TestCore&)> onInitNew;
};

class TestCore : public CDTMBase {
 public:
  static CoreScript& Script();
  static std::atomic<int>& Destroyed();

  ~TestCore() override { ++Destroyed(); }

  // Hooks seen, "Name" or "Name:argument", in order (any thread).
  std::vector<std::string> Hooks() const;
  void ClearHooks();
  // Whether the hooks include `name` (prefix match on "Name").
  bool Saw(const std::string& name) const;

  void Callback_SetLanguage(const std::u16string& language) override;
  bool Callback_VerifyDeviceType(CDeviceType& deviceType) override;
  CLSID Callback_GetClassId() override;
  void Callback_GetLoggerConfiguration() override;
  void Callback_InitNew(CDeviceType& deviceType) override;
  std::u16string Callback_GetTag() override { return u"TestTag"; }
  bool Callback_SetCommunication() override;
  bool Callback_PrepareToReleaseCommunication(bool* completesLater) override;
  bool Callback_ReleaseCommunication() override;
  bool Callback_PrepareToRelease() override;
  bool Callback_PrepareToDelete() override;
  bool Callback_InvokeFunction(int functionId, const std::u16string& invokeId, std::u16string& reply,
                               bool* goesOn) override;
  void Callback_GetParameters(CDTMParameterDocumentImpl& document) override;
  bool Callback_SetParameters(CDTMParameterDocumentImpl& document) override;
  void Callback_OnStateNotification(int code) override;
  void Callback_GetItem(const std::u16string& name, com::Variant& value) override;
  bool Callback_SetItem(const std::u16string& name, const com::Variant& value) override;

  HRESULT UIWriteRequest(const std::u16string& code, const std::u16string& request,
                         std::u16string* reply) override;
  HRESULT UIReadRequest(const std::u16string& code, const std::u16string& request,
                        std::u16string* reply) override;
  HRESULT RequestDownloadAll(const std::u16string& invokeId, const std::u16string& path,
                             VARIANT_BOOL* result) override;
  HRESULT RequestUploadAll(const std::u16string& invokeId, const std::u16string& path,
                           VARIANT_BOOL* result) override;

 private:
  void Record(std::string hook, const std::u16string& argument = {});
  mutable std::mutex mutex_;
  std::vector<std::string> hooks_;
};

using TestDtm = CDTMCore<TestCore>;

// A DTM object as a frame holds it.
com::ComPtr<TestDtm> CreateTestDtm(HRESULT* result = nullptr);

// A parent channel that accepts nothing; SetCommunication only keeps it.
class NullChannel : public com::Object<fdt::IFdtCommunication> {
 public:
  HRESULT ConnectRequest(fdt::IFdtCommunicationEvents*, const std::u16string&, const std::u16string&,
                         VARIANT_BOOL* accepted) override;
  HRESULT DisconnectRequest(const std::u16string&, const std::u16string&, VARIANT_BOOL* accepted) override;
  HRESULT TransactionRequest(const std::u16string&, const std::u16string&, VARIANT_BOOL* accepted) override;
  HRESULT Abort(const std::u16string&) override { return S_OK; }
};

// Drives a new instance along the frame's road to Configured:
// IPersistStreamInit InitNew, Environment, IDtm InitNew, Config.
void StartNewInstance(TestDtm& dtm, fdt::IFdtContainer* frame);
// Releases as a frame does: PrepareToRelease (forced from any state) and a pump of the apartment.
void ReleaseInstance(TestDtm& dtm);

// The document of IDtm::InvokeFunctionRequest calling the function with that id.
std::u16string FunctionCall(int id);

// Whether the logger holds an entry with this in its text or detail (and, when given, at this level).
bool Logged(const std::u16string& text, int level = -1);

}  // namespace krn::test
