// CDTMCoreImpl: the KRG60-P device core behind the DTM base library. The base library answers the FDT
// interfaces and calls the core through the hooks of IDTMBaseCallback; CDTMCore forwards the
// control's requests (IUIServices) and the whole-set transfer requests (IDtmOnlineParameter) here.
//
// Threads: hooks and request entries run on the frame's apartment thread; ProcessCommand runs each
// queued command on the instance's worker; ShutdownThread stops that worker during a release of the
// communication. The destructor joins both before any member goes.
//
// Bodies outside this folder's core files: the pages behind ReadBlock / WriteBlock in pages/, the
// whole-set transfers in transfer/.
#pragma once

#include <array>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

#include "devicedtm/krg60/data_set.h"
#include "devicedtm/krn40/shared/block_access.h"
#include "devicedtm/krn40/shared/command_request.h"
#include "devicedtm/krn40/shared/data_set_exchange.h"
#include "devicedtm/krn40/shared/state_text.h"
#include "devicedtm/krn40/shared/worker_queue.h"
#include "dtmbase/dpv1/communication_provider.h"
#include "dtmbase/dpv1/dpv1_access_synchron.h"
#include "dtmbase/dpv1/profibus_pa_utilities.h"
#include "dtmbase/dtm_base.h"
#include "dtmbase/persistence/bus_information.h"
#include "dtmbase/persistence/string_object.h"

namespace krg60 {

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
  // every registered control; a code without a page, or a device not connected, answers (0, "").
  void ReadBlock(const UIRequest& request);
  void WriteBlock(const UIRequest& request);
  // Whole-set transfers: hold DeviceAccessLock and report their end to the frame under `invokeId`,
  // the id of the request that queued them.
  void UploadAll(const std::u16string& invokeId);
  void DownloadAll(const std::u16string& invokeId);

  // --- Answers given on the caller's thread
  long ReplyOnlineState();
  long GetOfflineViewData();
  long StoreOfflineValues(const UIRequest& request);

  // Hands a functions document to the function manager and tells the frame.
  void PublishFunctionsDocument(const std::u16string& document);

  // --- What the transfers and tests reach
  // Row `row` of DataSetTable(): 0 is PVTypeTRD, 1..36 the device variables in table order.
  CStringObject& DataSetVariable(std::size_t row) { return m_dtmVariables.at(row); }
  CProfibusPAUtilities& PAUtilities() { return m_oPAUtilities; }
  CMasterSlaveBusInfo& BusInformation() { return m_oBusInformation; }
  std::u16string GetStateText() const { return m_bstrStateText.Get(); }

 private:
  DataSetView DataSet();
  void Connect();
  void ShutdownThread();
  void SetConnectedWhenOpen();
  HRESULT RequestTransfer(CommandKind kind, const std::u16string& invokeId, VARIANT_BOOL* result);

  CWorkerQueue<CDTMCoreImpl, CommandRequest> m_oCommandQueue{true, 1};
  CCommunicationProvider m_oCommunicationProvider;
  CDPV1AccessSynchron m_oDPV1Access;
  CProfibusPAUtilities m_oPAUtilities;
  CMasterSlaveBusInfo m_oBusInformation;
  BlockAccess m_oReadAccess;
  BlockAccess m_oWriteAccess;
  CStringObject m_oTag;
  CStateText m_bstrStateText;
  std::array<CStringObject, kDataSetSize> m_dtmVariables;

  std::mutex m_shutdownLock;  // guards m_shutdownThread
  std::thread m_shutdownThread;
};

}  // namespace krg60
