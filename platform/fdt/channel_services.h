// What a frame asks of a communication DTM's channel beyond the DP-V1 requests (bus scan, the
// addresses of the DTMs below it), and what a DTM asks of the frame's topology.
#pragma once

#include <string>

#include "com/hresult.h"
#include "com/object.h"
#include "fdt/channel.h"

namespace fdt {

class IDtm;

// A bus scan on the channel. The request is an FDT document whose scan element carries the
// attribute scanMode ("allAddresses", "openGUI", ...); the answer, a scan-identification document,
// arrives through `events`; an empty answer means there is no result (cancelled, or a scan mode that
// asks for none).
class IFdtChannelScan : public virtual com::IUnknown {
 public:
  static constexpr IID kIid = com::MakeGuid("4C2D1B7E-6E4B-4E0F-9A51-7B0F3A1C5D21");
  virtual HRESULT ScanRequest(IDtmScanEvents* events, const std::u16string& invokeId,
                              const std::u16string& request, VARIANT_BOOL* accepted) = 0;
  // Cancels the scan with that invoke id, queued or running; *result false when there is none.
  virtual HRESULT CancelScan(const std::u16string& invokeId, VARIANT_BOOL* result) = 0;
};

// The channel's say on the DTMs placed below it.
//
// Device list (SetChildrenAddresses): an FDT document holding one element DtmDevice (any prefix)
// per child, with the attribute fdt:systemTag and, in document order, child elements BusAddress
// (any prefix) with the attribute fdt:busAddress. The answer is the same document with the
// attributes errorDescription and errorInfo ("1") on every entry that could not be served.
class IFdtChannelSubTopology : public virtual com::IUnknown {
 public:
  static constexpr IID kIid = com::MakeGuid("4C2D1B7E-6E4B-4E0F-9A51-7B0F3A1C5D22");
  // `adding` true for a child to be added, false for one to be removed.
  virtual HRESULT ValidateChildChange(const std::u16string& childSystemTag, VARIANT_BOOL adding,
                                      VARIANT_BOOL* allowed) = 0;
  virtual HRESULT OnChildChanged(const std::u16string& childSystemTag, VARIANT_BOOL added) = 0;
  virtual HRESULT SetChildrenAddresses(const std::u16string& deviceList, std::u16string* answer) = 0;
};

// Offered by the frame's container object: the DTM objects of the project by system tag, and where
// each is placed.
class IFdtTopology : public virtual com::IUnknown {
 public:
  static constexpr IID kIid = com::MakeGuid("4C2D1B7E-6E4B-4E0F-9A51-7B0F3A1C5D23");
  // *dtm gets a new reference; E_INVALIDARG (and null) for an unknown tag.
  virtual HRESULT GetDtmForSystemTag(const std::u16string& systemTag, IDtm** dtm) = 0;
  // The DTM `systemTag` is placed below (none for one on the frame's own bus), and the DTMs placed
  // below it, as a topology nodes document (fdt/topology_nodes.h); E_INVALIDARG for an unknown tag.
  virtual HRESULT GetParentNodes(const std::u16string& systemTag, std::u16string* nodes) = 0;
  virtual HRESULT GetChildNodes(const std::u16string& systemTag, std::u16string* nodes) = 0;
};

}  // namespace fdt
