// CDTMCoreImpl: the KHX70-PP device core behind the DTM base library. The base library answers the
// FDT interfaces and calls the core through the hooks of IDTMBaseCallback; CDTMCore forwards the
// control's requests (IUIServices) and the whole-set transfer requests (IDtmOnlineParameter) here.
//
// Threads: hooks and request entries run on the frame's apartment thread; ProcessCommand runs each
// queued command on the instance's worker; ShutdownThread stops that worker during a release of the
// communication. The destructor joins both before any member goes.
//
// Bodies outside this folder's core files: the pages behind ReadBlock / WriteBlock are in pages/,
// UploadAll and DownloadAll in transfer/.
#pragma once

#include <array>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

#include "devicedtm/khx70/data_set.h"
#include "devicedtm/krn40/shared/block_access.h"
#include "devicedtm/krn40/shared/command_request.h"
#include "devicedtm/krn40/shared/state_text.h"
#include "devicedtm/krn40/shared/worker_queue.h"
#include "dtmbase/dpv1/communication_provider.h"
#include "dtmbase/dpv1/dpv1_access_synchron.h"
#include "dtmbase/dpv1/profibus_pa_utilities.h"
#include "dtmbase/dtm_base.h"
#include "dtmbase/persistence/bus_information.h"
#include "dtmbase/persistence/string_object.h"

namespace khx70 {

using krn40::BlockAccess;

class CDTMCoreImpl : public CDTMBase {
 public:
  CDTMCoreImpl() = default;  // builds the members, sets no value
  // Joins the shutdown thread and stops the worker before any member is destroyed.
  ~CDTMCoreImpl() override;

  // --- Hooks of IDTMBaseCallback (apartment thread; Callback_GetTag from any thread)
  void Callback_SetLanguage(const std::u16string& language) override;
  bool Callback_VerifyDeviceType(CDeviceType& deviceType) override;
  void Callback_GetDtmInformation(CDTMInformationDocumentImpl& document) override;
  CLSID Callback_GetClassId() override;
  void Callback_GetLoggerConfiguration() override;
  void Callback_InitNew(CDeviceType& deviceType) override;
  std::u16string Callback_GetTag() override;
  bool Callback_SetCommunication() override;
  bool Callback_PrepareToReleaseCommunication(bool* completesLater) override;
  bool Callback_InvokeFunction(int functionId, const std::u16string& invokeId, std::u16string& reply,
                               bool* goesOn) override;
  void Callback_GetParameters(CDTMParameterDocumentImpl& document) override;
  bool Callback_SetParameters(CDTMParameterDocumentImpl& document) override;

  // --- Entries forwarded by CDTMCore (apartment thread)
  HRESULT UIWriteRequest(const std::u16string& code, const std::u16string& request,
                         std::u16string* reply) override;
  HRESULT UIReadRequest(const std::u16string& code, const std::u16string& request,
                        std::u16string* reply) override;
  HRESULT RequestDownloadAll(const std::u16string& invokeId, const std::u16string& parameterPath,
                             VARIANT_BOOL* result) override;
  HRESULT RequestUploadAll(const std::u16string& invokeId, const std::u16string& parameterPath,
                           VARIANT_BOOL* result) override;

  // --- Commands, run by the worker
  void ProcessCommand(CommandRequest* command);
  // Page commands: hold DeviceAccessLock, run the page of the request's code, then hand the reply to
  // every registered control; a code without a page answers (0, "").
  void ReadBlock(const UIRequest& request);
  void WriteBlock(const UIRequest& request);
  // Whole-set transfers: hold DeviceAccessLock and report their end to the frame under `invokeId`,
  // the invoke id of the request that queued them.
  void UploadAll(const std::u16string& invokeId);
  void DownloadAll(const std::u16string& invokeId);

  // --- Answers given on the caller's thread
  void ReplyOnlineState();
  void GetOfflineViewData();
  void StoreOfflineValues(const UIRequest& request);

  // Hands a functions document to the function manager and tells the frame.
  void PublishFunctionsDocument(const std::u16string& document);

  // --- What the transfers and tests reach
  // Row `row` of DataSetTable(): 0 is PVTypeTRD, 1..26 the device variables in table order.
  CStringObject& DataSetVariable(std::size_t row) { return m_dtmVariables.at(row); }
  CProfibusPAUtilities& PAUtilities() { return m_paUtilities; }
  CMasterSlaveBusInfo& BusInformation() { return m_busInfo; }
  std::u16string GetStateText() const { return m_stateText.Get(); }

 private:
  void Connect();
  void ShutdownThread();
  void SetConnectedWhenOpen();
  HRESULT RequestTransfer(CommandKind kind, const std::u16string& invokeId, VARIANT_BOOL* result);

  CWorkerQueue<CDTMCoreImpl, CommandRequest> m_worker{true, 1};
  CCommunicationProvider m_communicationProvider;
  CDPV1AccessSynchron m_dpv1Access;
  CProfibusPAUtilities m_paUtilities;
  CMasterSlaveBusInfo m_busInfo;
  BlockAccess m_readAccess;
  BlockAccess m_writeAccess;
  CStringObject m_oTag;
  CStateText m_stateText;
  std::array<CStringObject, kDataSetSize> m_dtmVariables;

  std::mutex m_shutdownLock;  // guards m_shutdownThread
  std::thread m_shutdownThread;
};

}  // namespace khx70
