// CDTMCore<CoreImpl>: the COM object a frame creates for a DTM. It holds the deliverable's core
// (a class deriving from CDTMBase) and forwards every FDT entry to the base library part of it; the
// user-interface requests and the whole-set transfers go to the core's own entries.
#pragma once

#include <string>
#include <utility>

#include "com/module.h"
#include "com/object.h"
#include "com/registry.h"
#include "dtmbase/dtm_base.h"
#include "dtmbase/exception_guard.h"
#include "dtmbase/services.h"
#include "fdt/channel.h"
#include "fdt/dtm.h"
#include "fdt/persist.h"

template <class CoreImpl>
class CDTMCore final
    : public com::Object<fdt::IDtm, fdt::IDtmInformation, fdt::IDtmParameter, fdt::IDtmOnlineParameter,
                         fdt::IDtmActiveXInformation, fdt::IPersistStreamInit, fdt::IFdtEvents,
                         IDTMBaseServices, IUIServices>,
      public fdt::IDtmChannel {
 public:
  // The class factory's work: builds the object (a failing constructor gives E_OUTOFMEMORY), lets the
  // base library initialise it (false gives E_FAIL) and answers interface `iid` of it.
  static HRESULT Create(const void* module, const IID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    com::ComPtr<CDTMCore> object;
    try {
      object = com::ComPtr<CDTMCore>(new CDTMCore());
    } catch (...) {
      return E_OUTOFMEMORY;
    }
    if (!object->core_.Initialize(module, static_cast<com::IUnknown*>(static_cast<fdt::IDtm*>(object.get()))))
      return E_FAIL;
    return object->QueryInterface(iid, out);
  }

  CoreImpl& Core() { return core_; }

  // IDtm
  HRESULT Environment(const std::u16string& systemTag, fdt::IFdtContainer* container,
                      VARIANT_BOOL* result) override {
    return core_._Environment(systemTag, container, result);
  }
  HRESULT InitNew(const std::u16string& deviceType, VARIANT_BOOL* result) override {
    return core_._InitNew(deviceType, result);
  }
  HRESULT Config(const std::u16string& userInformation, VARIANT_BOOL* result) override {
    return core_._Config(userInformation, result);
  }
  HRESULT SetLanguage(long languageId, VARIANT_BOOL* result) override {
    return core_._SetLanguage(languageId, result);
  }
  HRESULT GetFunctions(const std::u16string& operationState, std::u16string* functions) override {
    return core_._GetFunctions(operationState, functions);
  }
  HRESULT InvokeFunctionRequest(const std::u16string& invokeId, const std::u16string& functionCall,
                                VARIANT_BOOL* result) override {
    return core_._InvokeFunctionRequest(invokeId, functionCall, result);
  }
  HRESULT SetCommunication(fdt::IFdtCommunication* communication, VARIANT_BOOL* result) override {
    return core_._SetCommunication(communication, result);
  }
  HRESULT PrepareToReleaseCommunication(VARIANT_BOOL* result) override {
    return core_._PrepareToReleaseCommunication(result);
  }
  HRESULT ReleaseCommunication(VARIANT_BOOL* result) override { return core_._ReleaseCommunication(result); }
  HRESULT PrepareToRelease(VARIANT_BOOL* result) override { return core_._PrepareToRelease(result); }
  HRESULT PrepareToDelete(VARIANT_BOOL* result) override { return core_._PrepareToDelete(result); }

  // IDtmInformation, IDtmParameter, IDtmActiveXInformation
  HRESULT GetInformation(const std::u16string& selection, std::u16string* information) override {
    return core_._GetInformation(selection, information);
  }
  HRESULT GetParameters(const std::u16string& parameterPath, std::u16string* parameters) override {
    return core_._GetParameters(parameterPath, parameters);
  }
  HRESULT SetParameters(const std::u16string& parameterPath, const std::u16string& parameters,
                        VARIANT_BOOL* result) override {
    return core_._SetParameters(parameterPath, parameters, result);
  }
  HRESULT GetActiveXGuid(const std::u16string& functionCall, std::u16string* classId) override {
    return core_._GetActiveXGuid(functionCall, classId);
  }
  HRESULT GetActiveXProgId(const std::u16string& functionCall, std::u16string* progId) override {
    return core_._GetActiveXProgId(functionCall, progId);
  }

  // IDtmOnlineParameter: the cancel request is answered here; the transfers go to the core.
  HRESULT CancelAction(const std::u16string&, VARIANT_BOOL* result) override {
    if (result) *result = VARIANT_FALSE;
    return S_OK;
  }
  HRESULT DownloadRequest(const std::u16string& invokeId, const std::u16string& parameterPath,
                          VARIANT_BOOL* result) override {
    return Forward(result, [&] { return core_.RequestDownloadAll(invokeId, parameterPath, result); });
  }
  HRESULT UploadRequest(const std::u16string& invokeId, const std::u16string& parameterPath,
                        VARIANT_BOOL* result) override {
    return Forward(result, [&] { return core_.RequestUploadAll(invokeId, parameterPath, result); });
  }

  // IPersistStreamInit
  HRESULT GetClassID(CLSID* classId) override { return core_._GetClassID(classId); }
  HRESULT IsDirty() override { return core_._IsDirty(); }
  HRESULT Load(com::IStream* stream) override { return core_._Load(stream); }
  HRESULT Save(com::IStream* stream, bool clearDirty) override { return core_._Save(stream, clearDirty); }
  HRESULT GetSizeMax(std::uint64_t* size) override { return core_._GetSizeMax(size); }
  HRESULT InitNew() override { return core_._PersistInitNew(); }

  // IFdtEvents
  HRESULT OnLockDataSet(const std::u16string&) override { return core_._OnLockDataSet(); }
  HRESULT OnUnlockDataSet(const std::u16string&) override { return core_._OnUnlockDataSet(); }
  HRESULT OnChildParameterChanged(const std::u16string& systemTag) override {
    return core_._OnChildParameterChanged(systemTag);
  }

  // IDTMBaseServices
  HRESULT GetItem(const std::u16string& name, com::Variant* value) override {
    return core_._GetItem(name, value);
  }
  HRESULT SetItem(const std::u16string& name, const com::Variant& value, VARIANT_BOOL* result) override {
    return core_._SetItem(name, value, result);
  }
  HRESULT LockDataSet(VARIANT_BOOL* granted) override { return core_._LockDataSet(granted); }
  HRESULT UnlockDataSet(VARIANT_BOOL* result) override { return core_._UnlockDataSet(result); }
  HRESULT RegisterActiveXControl(const std::u16string& name, const std::u16string& invokeId,
                                 fdt::IDtmActiveXControl* control, long reserved,
                                 VARIANT_BOOL* result) override {
    return core_._RegisterActiveXControl(name, invokeId, control, reserved, result);
  }
  HRESULT UnregisterActiveXControl(fdt::IDtmActiveXControl* control) override {
    return core_._UnregisterActiveXControl(control);
  }
  HRESULT CloseRequest(const std::u16string& invokeId) override { return core_._CloseRequest(invokeId); }

  // IUIServices: forwarded with the arguments unchanged.
  HRESULT RequestWrite(const std::u16string& code, const std::u16string& request,
                       std::u16string* reply) override {
    return Forward(nullptr, [&] { return core_.UIWriteRequest(code, request, reply); });
  }
  HRESULT RequestRead(const std::u16string& code, const std::u16string& request,
                      std::u16string* reply) override {
    return Forward(nullptr, [&] { return core_.UIReadRequest(code, request, reply); });
  }

  // IDtmChannel, offered only by a core that has channels.
  HRESULT GetChannels(std::vector<com::ComPtr<fdt::IFdtChannel>>* channels) override {
    if (!channels) return E_POINTER;
    return Forward(nullptr, [&] {
      *channels = core_.GetChannels();
      return S_OK;
    });
  }

 protected:
  void* QueryInterfaceExtra(const IID& iid) override {
    if (iid == fdt::IDtmChannel::kIid && !core_.GetChannels().empty())
      return static_cast<fdt::IDtmChannel*>(this);
    return nullptr;
  }
  // Before the core's destructors begin, none of its threads may still run. Let go on a thread other
  // than the frame's (one of the DTM's own, answering a notification it sent), the object ends on the
  // frame's thread at its next pump: a thread cannot wait for itself, and the one that let go still
  // has the rest of its work to return through. On the frame's thread a core whose threads still wait
  // for the device ends the object on a thread of its own, so that the frame's call returns at once.
  bool FinalRelease() noexcept override {
    const CApartment& apartment = core_.GetApartment();
    if (apartment.IsValid() && !apartment.IsCurrent()) {
      apartment.Post([this] {
        if (EndsNow()) delete this;
      });
      return false;
    }
    return EndsNow();
  }

 private:
  CDTMCore() = default;
  ~CDTMCore() override = default;

  // On the frame's thread: true when the core's threads have stopped and the object may go now; false
  // when the core took its end to a thread of its own.
  bool EndsNow() noexcept {
    if (core_.EndOnOwnThread([this] { delete this; })) return false;
    core_.StopThreads();
    return true;
  }

  // The core's entries guard themselves; this is the last net so that nothing reaches the frame.
  template <class Call>
  HRESULT Forward(VARIANT_BOOL* result, Call&& call) {
    if (result) *result = VARIANT_FALSE;
    return GuardEntry(&core_, KRN_HERE, std::forward<Call>(call));
  }

  CoreImpl core_;
};

// The class entry of a DTM library's DTMCore class: ProgIDs "<library>.DTMCore.1" and
// "<library>.DTMCore", apartment-threaded, FDT DTM category (and the device DTM category).
inline com::ClassEntry MakeDtmClassEntry(const CLSID& clsid, const std::u16string& library, bool deviceDtm) {
  com::ClassEntry entry;
  entry.clsid = clsid;
  entry.progId = library + u".DTMCore.1";
  entry.versionIndependentProgId = library + u".DTMCore";
  entry.name = u"DTMCore";
  entry.categories = {com::CATID_FDT_DTM};
  if (deviceDtm) entry.categories.push_back(com::CATID_FDT_DEVICE_DTM);
  return entry;
}

// A row of a module's class table (KRN_DEFINE_MODULE) that creates CDTMCore<CoreImpl>.
template <class CoreImpl>
com::ModuleClass DtmModuleClass(com::ClassEntry entry) {
  return com::ModuleClass{std::move(entry), [](const IID& iid, void** out) {
                            // Any address inside the module that instantiates this names the module.
                            static const char anchor = 0;
                            return CDTMCore<CoreImpl>::Create(&anchor, iid, out);
                          }};
}
