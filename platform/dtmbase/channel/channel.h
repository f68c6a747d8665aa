// CChannel: one channel of a communication DTM as the frame and the child DTMs see it. Its DP-V1
// requests and scans go to the DTM's job handler, its decisions to the DTM's channel callbacks.
// The DTM detaches it before the handler and the callbacks go; from then on every request fails,
// so a frame that still holds the channel never reaches a destroyed DTM.
#pragma once

#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

#include "com/object.h"
#include "fdt/channel.h"
#include "fdt/channel_services.h"
#include "fdt/communication.h"

class CJobHandlerBase;
class CChannelCallbackBase;
class IDTMStatus;

class CChannel final : public com::Object<fdt::IFdtChannel, fdt::IFdtCommunication, fdt::IFdtChannelScan,
                                          fdt::IFdtChannelSubTopology> {
 public:
  static com::ComPtr<CChannel> Create(std::u16string channelId, CJobHandlerBase& jobs,
                                      CChannelCallbackBase& callbacks, IDTMStatus& status);

  // IChannelConfiguration role: a protocol (FDT bus category id and name) the channel supports.
  void AddSupportedProtocol(const std::u16string& protocolId, const std::u16string& name);
  const std::u16string& GetChannelId() const { return channelId_; }
  // The system tags of the DTMs the frame placed below this channel (OnChildChanged), in tag order.
  std::vector<std::u16string> Children() const;
  // Cuts the channel from its DTM; waits for requests in progress.
  void Detach();
  // Sends the requests to `jobs` from now on (a new communication's handler); waits for requests in
  // progress. A detached channel stays detached.
  void Attach(CJobHandlerBase& jobs);

  // IFdtChannel
  HRESULT GetChannelPath(std::u16string* channelPath) override;
  HRESULT GetChannelParameters(std::u16string* parameters) override;
  // IFdtCommunication
  HRESULT ConnectRequest(fdt::IFdtCommunicationEvents* callback, const std::u16string& invokeId,
                         const std::u16string& request, VARIANT_BOOL* accepted) override;
  HRESULT DisconnectRequest(const std::u16string& invokeId, const std::u16string& request,
                            VARIANT_BOOL* accepted) override;
  HRESULT TransactionRequest(const std::u16string& invokeId, const std::u16string& request,
                             VARIANT_BOOL* accepted) override;
  // The child gives up the connection: the handler aborts it (AbortConnection), nothing is answered.
  HRESULT Abort(const std::u16string& communicationReference) override;
  // IFdtChannelScan
  HRESULT ScanRequest(fdt::IDtmScanEvents* events, const std::u16string& invokeId,
                      const std::u16string& request, VARIANT_BOOL* accepted) override;
  HRESULT CancelScan(const std::u16string& invokeId, VARIANT_BOOL* result) override;
  // IFdtChannelSubTopology
  HRESULT ValidateChildChange(const std::u16string& childSystemTag, VARIANT_BOOL adding,
                              VARIANT_BOOL* allowed) override;
  HRESULT OnChildChanged(const std::u16string& childSystemTag, VARIANT_BOOL added) override;
  HRESULT SetChildrenAddresses(const std::u16string& deviceList, std::u16string* answer) override;

 private:
  CChannel(std::u16string channelId, CJobHandlerBase& jobs, CChannelCallbackBase& callbacks,
           IDTMStatus& status);
  ~CChannel() override = default;
  // Runs `body` while attached, inside the guard; E_FAIL once detached.
  template <class Body>
  HRESULT Attached(Body&& body);

  const std::u16string channelId_;
  std::shared_mutex mutex_;  // shared by requests, exclusive for Detach
  CJobHandlerBase* jobs_;
  CChannelCallbackBase* callbacks_;
  IDTMStatus* status_;
  std::vector<std::pair<std::u16string, std::u16string>> protocols_;
  mutable std::mutex childrenMutex_;  // guards children_
  std::set<std::u16string> children_;
};
