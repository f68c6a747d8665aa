// The FDT interfaces a frame calls on a DTM object. Every answer comes back through an out parameter;
// the HRESULT only says whether the call itself could be made. Texts are XML documents or plain
// texts as FDT defines them.
#pragma once

#include <string>

#include "com/hresult.h"
#include "com/object.h"
#include "fdt/communication.h"

namespace fdt {

class IFdtContainer;

// The DTM's main interface: start-up, functions, communication and release.
class IDtm : public virtual com::IUnknown {
 public:
  static constexpr IID kIid = com::MakeGuid("684CD272-8467-46C4-BB25-8386100C124E");
  // Hands over the instance's system tag and the frame (the object also offering IDtmEvents and
  // IFdtDialog).
  virtual HRESULT Environment(const std::u16string& systemTag, IFdtContainer* container,
                              VARIANT_BOOL* result) = 0;
  // A new instance for the device type given as an fdt:DtmDeviceType document.
  virtual HRESULT InitNew(const std::u16string& deviceType, VARIANT_BOOL* result) = 0;
  virtual HRESULT Config(const std::u16string& userInformation, VARIANT_BOOL* result) = 0;
  // The language as a Windows language identifier (1033, 1031, ...).
  virtual HRESULT SetLanguage(long languageId, VARIANT_BOOL* result) = 0;
  // The functions document for the given operation state ("" for the current one).
  virtual HRESULT GetFunctions(const std::u16string& operationState, std::u16string* functions) = 0;
  virtual HRESULT InvokeFunctionRequest(const std::u16string& invokeId, const std::u16string& functionCall,
                                        VARIANT_BOOL* result) = 0;
  // The parent channel the DTM reaches its device through.
  virtual HRESULT SetCommunication(IFdtCommunication* communication, VARIANT_BOOL* result) = 0;
  // Answered at once; the DTM tells IDtmEvents::OnPreparedToReleaseCommunication when ready.
  virtual HRESULT PrepareToReleaseCommunication(VARIANT_BOOL* result) = 0;
  virtual HRESULT ReleaseCommunication(VARIANT_BOOL* result) = 0;
  // Answered at once; the DTM tells IDtmEvents::OnPreparedToRelease when the frame may release it.
  virtual HRESULT PrepareToRelease(VARIANT_BOOL* result) = 0;
  virtual HRESULT PrepareToDelete(VARIANT_BOOL* result) = 0;
};

class IDtmInformation : public virtual com::IUnknown {
 public:
  static constexpr IID kIid = com::MakeGuid("323F66E0-04A1-494E-9617-FA6BDC014F4A");
  // The DTM information document (DTMInformationSchema).
  virtual HRESULT GetInformation(const std::u16string& selection, std::u16string* information) = 0;
};

class IDtmParameter : public virtual com::IUnknown {
 public:
  static constexpr IID kIid = com::MakeGuid("3089AC53-50DB-4703-95D4-58F89301539F");
  // The parameter document (DTMParameterSchema).
  virtual HRESULT GetParameters(const std::u16string& parameterPath, std::u16string* parameters) = 0;
  virtual HRESULT SetParameters(const std::u16string& parameterPath, const std::u16string& parameters,
                                VARIANT_BOOL* result) = 0;
};

// Whole-set transfers between data set and device. The result says whether the transfer was
// queued; its end arrives as IDtmEvents::OnDownloadFinished / OnUploadFinished.
class IDtmOnlineParameter : public virtual com::IUnknown {
 public:
  static constexpr IID kIid = com::MakeGuid("E285F519-F9CE-4481-A79C-144D579F2E71");
  virtual HRESULT CancelAction(const std::u16string& invokeId, VARIANT_BOOL* result) = 0;
  virtual HRESULT DownloadRequest(const std::u16string& invokeId, const std::u16string& parameterPath,
                                  VARIANT_BOOL* result) = 0;
  virtual HRESULT UploadRequest(const std::u16string& invokeId, const std::u16string& parameterPath,
                                VARIANT_BOOL* result) = 0;
};

// Which control the frame creates for a user-interface function. The function call document names
// the function id (FDT function call: //FunctionCall/@functionId).
class IDtmActiveXInformation : public virtual com::IUnknown {
 public:
  static constexpr IID kIid = com::MakeGuid("323345DB-C96E-44AD-BB88-70586C9FABEE");
  virtual HRESULT GetActiveXGuid(const std::u16string& functionCall, std::u16string* classId) = 0;
  virtual HRESULT GetActiveXProgId(const std::u16string& functionCall, std::u16string* progId) = 0;
};

// Events of the frame and of the topology that reach a DTM.
class IFdtEvents : public virtual com::IUnknown {
 public:
  static constexpr IID kIid = com::MakeGuid("B5EC1C30-B7D1-4880-926E-197A34F60891");
  // The frame took / gave back the DTM's data set (another DTM instance of it edits it).
  virtual HRESULT OnLockDataSet(const std::u16string& systemTag) = 0;
  virtual HRESULT OnUnlockDataSet(const std::u16string& systemTag) = 0;
  // A child DTM's parameters changed.
  virtual HRESULT OnChildParameterChanged(const std::u16string& systemTag) = 0;
};

}  // namespace fdt
