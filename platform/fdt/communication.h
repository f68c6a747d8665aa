// The FDT communication interfaces between a child DTM and its parent's channel. Requests and
// answers are FDT PROFIBUS DP-V1 documents (see dpv1 documents); answers arrive asynchronously,
// possibly on another thread, through the events interface the child handed over with its connect.
#pragma once

#include <string>

#include "com/hresult.h"
#include "com/object.h"

namespace fdt {

class IFdtCommunicationEvents : public virtual com::IUnknown {
 public:
  static constexpr IID kIid = com::MakeGuid("D3C4F1A0-5B6E-4C6A-9E1D-0A7B2C3D4E01");
  virtual HRESULT OnConnectResponse(const std::u16string& invokeId, const std::u16string& response) = 0;
  virtual HRESULT OnDisconnectResponse(const std::u16string& invokeId, const std::u16string& response) = 0;
  virtual HRESULT OnTransactionResponse(const std::u16string& invokeId, const std::u16string& response) = 0;
  // The parent aborted the connection with this communication reference: no answer will come.
  virtual HRESULT OnAbort(const std::u16string& communicationReference) = 0;
};

// The parent channel's side. Each request answers at once whether it was accepted; the answer
// document comes later through the events interface given with the connect request.
class IFdtCommunication : public virtual com::IUnknown {
 public:
  static constexpr IID kIid = com::MakeGuid("D3C4F1A0-5B6E-4C6A-9E1D-0A7B2C3D4E02");
  virtual HRESULT ConnectRequest(IFdtCommunicationEvents* callback, const std::u16string& invokeId,
                                 const std::u16string& request, VARIANT_BOOL* accepted) = 0;
  virtual HRESULT DisconnectRequest(const std::u16string& invokeId, const std::u16string& request,
                                    VARIANT_BOOL* accepted) = 0;
  virtual HRESULT TransactionRequest(const std::u16string& invokeId, const std::u16string& request,
                                     VARIANT_BOOL* accepted) = 0;
  virtual HRESULT Abort(const std::u16string& communicationReference) = 0;
};

}  // namespace fdt
