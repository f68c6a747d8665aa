// The hook interface through which the base library calls a DTM's core back. Every slot has the
// library's default; a core overrides what its device needs. The base library calls every hook on
// the apartment thread, except Callback_GetTag, which any thread may call.
#pragma once

#include <string>

#include "com/guid.h"
#include "com/variant.h"

class CDeviceType;
class CDTMInformationDocumentImpl;
class CDTMParameterDocumentImpl;

class IDTMBaseCallback {
 public:
  // Slot 0.
  virtual ~IDTMBaseCallback() = default;
  // 1: the language as decimal text ("1033"): at creation and when the frame changes it.
  virtual void Callback_SetLanguage(const std::u16string& language);
  // 2: true accepts the device type (InitNew, Load). The default refuses and says it is mandatory.
  virtual bool Callback_VerifyDeviceType(CDeviceType& deviceType);
  // 3
  virtual std::u16string Callback_GetStatusText();
  // 4: fills the information document when slot 5 gave an empty text.
  virtual void Callback_GetDtmInformation(CDTMInformationDocumentImpl& document);
  // 5: a non-empty text is the whole information document.
  virtual std::u16string Callback_GetDtmInformationXml();
  // 6
  virtual CLSID Callback_GetClassId();
  // 7: first hook of the initialisation, before the base part exists.
  virtual void Callback_GetLoggerConfiguration();
  // 8: defaults of a new data set (after slot 2 accepted; on Load only without a device type).
  virtual void Callback_InitNew(CDeviceType& deviceType);
  // 9: the instance's tag; any thread.
  virtual std::u16string Callback_GetTag();
  // 10: after the channel was kept and the state is CommunicationSet.
  virtual bool Callback_SetCommunication();
  // 11: a core that signals the prepared release itself sets *completesLater (false on entry).
  virtual bool Callback_PrepareToReleaseCommunication(bool* completesLater);
  // 12
  virtual bool Callback_ReleaseCommunication();
  // 13
  virtual bool Callback_PrepareToRelease();
  // 14
  virtual bool Callback_PrepareToDelete();
  // 15: a function that is neither a user-interface nor a command function. A core that reports the
  // end itself sets *goesOn (false on entry); otherwise the library reports it with the result.
  virtual bool Callback_InvokeFunction(int functionId, const std::u16string& invokeId, std::u16string& reply,
                                       bool* goesOn);
  // 16: last step of filling the parameter document.
  virtual void Callback_GetParameters(CDTMParameterDocumentImpl& document);
  // 17: true when the core took values from the document.
  virtual bool Callback_SetParameters(CDTMParameterDocumentImpl& document);
  // 18
  virtual void Callback_GetDocumentation(const std::u16string& functionCall, const std::u16string& options,
                                         std::u16string& documentation);
  // 19: 2/3 around reading a stored data set, 4/5 around writing one; 1 (after each state change)
  // and 6 only when registered with RegisterLibraryNotification.
  virtual void Callback_OnStateNotification(int code);
  // 20: the functions document just built; the core may change it.
  virtual void Callback_ModifyFunctions(std::u16string& functionsDocument);
  // 21
  virtual void Callback_GetItem(const std::u16string& name, com::Variant& value);
  // 22
  virtual bool Callback_SetItem(const std::u16string& name, const com::Variant& value);
  // 23
  virtual void Callback_OnChildParameterChanged(const std::u16string& systemTag);
  // 24
  virtual bool Callback_Import(const std::u16string& document);
  // 25
  virtual bool Callback_Export(std::u16string& document);
  // 26
  virtual std::u16string Callback_GetDeviceIdentificationInformation(const std::u16string& protocolId,
                                                                     const std::u16string& scanResult);
};
