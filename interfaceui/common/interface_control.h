// The COM class of an interface control: its own (method-less) dual interface, IUpdateUI and
// IDtmActiveXControl, all three handed unchanged to the ActiveX base, which owns the window and
// builds the screen through the control's edit model.
#pragma once

#include <string>

#include "com/module.h"
#include "com/object.h"
#include "dtmbase/services.h"
#include "fdt/frame.h"
#include "ui/dtmui/fdt_activex_impl.h"

namespace interfaceui {

template <class OwnInterface, class EditModel>
class CInterfaceControl : public com::Object<OwnInterface, IUpdateUI, fdt::IDtmActiveXControl>,
                          public CFdtActiveXImpl {
 public:
  // The final construction step: the version-independent ProgID, under which the base library
  // registers the control with the DTM, and the edit model.
  explicit CInterfaceControl(const std::u16string& progId) {
    SetProgId(progId);
    SetEditModel(&editModel_);
  }

  HRESULT Init(const std::u16string& invokeId, fdt::IDtm* dtm, VARIANT_BOOL* result) override {
    return CFdtActiveXImpl::Init(invokeId, dtm, result);
  }
  HRESULT Init(const std::u16string& invokeId, const std::u16string& functionCall, fdt::IDtm* dtm,
               VARIANT_BOOL* result) {
    return CFdtActiveXImpl::Init(invokeId, functionCall, dtm, result);
  }
  HRESULT PrepareToRelease(VARIANT_BOOL* result) override {
    return CFdtActiveXImpl::PrepareToRelease(result);
  }
  HRESULT UpdateUI(long code, const std::u16string& text) override {
    return CFdtActiveXImpl::UpdateUI(code, text);
  }

  EditModel& GetEditModel() { return editModel_; }

 protected:
  com::ComPtr<com::IUnknown> GetControlIdentity() override {
    void* out = nullptr;
    const HRESULT hr = this->QueryInterface(com::IUnknown::kIid, &out);
    if (hr == E_NOINTERFACE) return {};
    if (FAILED(hr)) throw hr;
    return com::ComPtr<com::IUnknown>::Attach(static_cast<com::IUnknown*>(out));
  }

 private:
  EditModel editModel_;
};

}  // namespace interfaceui

namespace interfaceui {

// The module entry of a control class: its registration (ProgID "<name>.1", the version-independent
// one and the class name) and a creator.
template <class Control>
com::ModuleClass ControlModuleClass(const com::GUID& clsid, const std::u16string& versionIndependentProgId,
                                    const std::u16string& className) {
  com::ClassEntry entry;
  entry.clsid = clsid;
  entry.progId = versionIndependentProgId + u".1";
  entry.versionIndependentProgId = versionIndependentProgId;
  entry.name = className;
  return com::ModuleClass{std::move(entry), [](const IID& iid, void** out) -> HRESULT {
                            if (!out) return E_POINTER;
                            try {
                              com::ComPtr<Control> control(new Control());
                              return control->QueryInterface(iid, out);
                            } catch (...) {
                              return E_OUTOFMEMORY;
                            }
                          }};
}

}  // namespace interfaceui
