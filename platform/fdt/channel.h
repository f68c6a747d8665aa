// A communication DTM's channels: each offers IFdtCommunication to the DTMs placed below it.
#pragma once

#include <string>
#include <vector>

#include "com/hresult.h"
#include "com/object.h"
#include "fdt/communication.h"

namespace fdt {

class IFdtChannel : public virtual com::IUnknown {
 public:
  static constexpr IID kIid = com::MakeGuid("28D3A891-6EC0-45EB-B8A8-08C4520CBB05");
  // The channel id within its DTM ("Profibus Channel").
  virtual HRESULT GetChannelPath(std::u16string* channelPath) = 0;
  // The channel's parameter document (protocols it supports).
  virtual HRESULT GetChannelParameters(std::u16string* parameters) = 0;
};

// The requester of a bus scan: the answer (a scan-identification document) arrives here; an empty
// answer means the scan was cancelled and has no result.
class IDtmScanEvents : public virtual com::IUnknown {
 public:
  static constexpr IID kIid = com::MakeGuid("FC8F0211-4F50-49D3-A95D-362C8CED5B32");
  virtual HRESULT OnScanResponse(const std::u16string& invokeId, const std::u16string& response) = 0;
};

// Offered by a DTM with channels; each channel object also offers IFdtCommunication.
class IDtmChannel : public virtual com::IUnknown {
 public:
  static constexpr IID kIid = com::MakeGuid("59693D73-FB7B-4D32-B226-10DC941B4825");
  virtual HRESULT GetChannels(std::vector<com::ComPtr<IFdtChannel>>* channels) = 0;
};

}  // namespace fdt
