// The FDT interfaces a DTM calls on its frame, and the interface a frame calls on a DTM's control.
// A DTM finds IDtmEvents and IFdtDialog on the container object handed over with IDtm::Environment.
#pragma once

#include <string>

#include "com/hresult.h"
#include "com/object.h"

namespace fdt {

class IDtm;

// Notifications from a DTM to its frame. The DTM names itself by the system tag of Environment.
class IDtmEvents : public virtual com::IUnknown {
 public:
  static constexpr IID kIid = com::MakeGuid("DA180438-42FE-4E87-8E44-27BF1DF0F2CD");
  virtual HRESULT OnFunctionChanged(const std::u16string& systemTag) = 0;
  virtual HRESULT OnPreparedToReleaseCommunication(const std::u16string& systemTag) = 0;
  virtual HRESULT OnPreparedToRelease(const std::u16string& systemTag) = 0;
  virtual HRESULT OnInvokedFunctionFinished(const std::u16string& invokeId, VARIANT_BOOL success) = 0;
  // An empty title stands for none; show false hides the progress display.
  virtual HRESULT OnProgress(const std::u16string& systemTag, const std::u16string& title, short percent,
                             VARIANT_BOOL show) = 0;
  virtual HRESULT OnErrorMessage(const std::u16string& systemTag, const std::u16string& errorMessage) = 0;
  virtual HRESULT OnUploadFinished(const std::u16string& invokeId, VARIANT_BOOL success) = 0;
  virtual HRESULT OnDownloadFinished(const std::u16string& invokeId, VARIANT_BOOL success) = 0;
  virtual HRESULT OnParameterChanged(const std::u16string& systemTag, const std::u16string& parameters) = 0;
};

// The frame's services for the data set of a DTM.
class IFdtContainer : public virtual com::IUnknown {
 public:
  static constexpr IID kIid = com::MakeGuid("0FCB0C3A-3E88-4AA9-AEAF-484B27EFBD2B");
  // Granted: the DTM may change its data set until it unlocks it.
  virtual HRESULT LockDataSet(const std::u16string& systemTag, VARIANT_BOOL* granted) = 0;
  virtual HRESULT UnlockDataSet(const std::u16string& systemTag, VARIANT_BOOL* result) = 0;
  // Asks the frame to save the DTM's data set; accepted tells whether it will.
  virtual HRESULT SaveRequest(const std::u16string& systemTag, VARIANT_BOOL* accepted) = 0;
};

// Modal messages shown by the frame on behalf of a DTM.
class IFdtDialog : public virtual com::IUnknown {
 public:
  static constexpr IID kIid = com::MakeGuid("7FF51F01-E6DA-4AEC-958D-34AA772E9AE5");
  // An FDT user message document; returns when the user closed the dialog with the answer document.
  virtual HRESULT UserDialog(const std::u16string& systemTag, const std::u16string& userMessage,
                             std::u16string* answer) = 0;
};

// A DTM's user-interface control as the frame and the DTM see it.
class IDtmActiveXControl : public virtual com::IUnknown {
 public:
  static constexpr IID kIid = com::MakeGuid("3F916097-B0FC-43FA-BF30-6EE0A65F612B");
  // The frame hands the control its DTM and the invoke id of the function that opened it.
  virtual HRESULT Init(const std::u16string& invokeId, IDtm* dtm, VARIANT_BOOL* result) = 0;
  // The control must let go of its DTM; it is closed afterwards.
  virtual HRESULT PrepareToRelease(VARIANT_BOOL* result) = 0;
};

}  // namespace fdt
