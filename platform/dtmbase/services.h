// The satellite interfaces between a DTM and its user-interface controls: the DTM offers
// IDTMBaseServices and IUIServices; a control offers IUpdateUI, through which replies arrive.
#pragma once

#include <string>

#include "com/hresult.h"
#include "com/object.h"
#include "com/variant.h"
#include "fdt/frame.h"

// Services of the base library for a control: named items, data-set lock, registration.
class IDTMBaseServices : public virtual com::IUnknown {
 public:
  static constexpr IID kIid = com::MakeGuid("0BB4AF12-3DA2-48E9-BAE8-25F6D41D84C9");
  virtual HRESULT GetItem(const std::u16string& name, com::Variant* value) = 0;
  virtual HRESULT SetItem(const std::u16string& name, const com::Variant& value, VARIANT_BOOL* result) = 0;
  virtual HRESULT LockDataSet(VARIANT_BOOL* granted) = 0;
  virtual HRESULT UnlockDataSet(VARIANT_BOOL* result) = 0;
  // Registers a control for IUpdateUI deliveries; `reserved` is 0.
  virtual HRESULT RegisterActiveXControl(const std::u16string& name, const std::u16string& invokeId,
                                         fdt::IDtmActiveXControl* control, long reserved,
                                         VARIANT_BOOL* result) = 0;
  virtual HRESULT UnregisterActiveXControl(fdt::IDtmActiveXControl* control) = 0;
  // The control asks to be closed.
  virtual HRESULT CloseRequest(const std::u16string& invokeId) = 0;
};

// Requests of a control to its DTM: a decimal command code and a request document. The reply comes
// later through IUpdateUI; `reply` is not written. A request document may carry a name of its own,
// which the reply of a page read carries back (request_id.h).
class IUIServices : public virtual com::IUnknown {
 public:
  static constexpr IID kIid = com::MakeGuid("7ADC007B-5AAB-4478-A51D-CAED3B973C29");
  virtual HRESULT RequestWrite(const std::u16string& code, const std::u16string& request,
                               std::u16string* reply) = 0;
  virtual HRESULT RequestRead(const std::u16string& code, const std::u16string& request,
                              std::u16string* reply) = 0;
};

// Offered by a control; the DTM's user-interface manager calls it on its own thread.
class IUpdateUI : public virtual com::IUnknown {
 public:
  static constexpr IID kIid = com::MakeGuid("8987D003-F994-4511-BF0E-4A40D0DB6147");
  virtual HRESULT UpdateUI(long code, const std::u16string& text) = 0;
};
