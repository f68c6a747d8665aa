// The base library's list of the DTMs a frame links below one channel of a DTM: tag, name and
// bus-information document of each, entries numbered from 0 in list order.
#pragma once

#include <string>

#include "com/hresult.h"
#include "com/object.h"

class ILinkedDTMList : public virtual com::IUnknown {
 public:
  static constexpr IID kIid = com::MakeGuid("626791C6-449D-4482-9F54-57A4778FEE40");
  // Builds the list of the DTMs linked below the channel for the protocol.
  virtual HRESULT Refresh(const std::u16string& channelPath, const std::u16string& protocolId) = 0;
  virtual HRESULT Clear() = 0;
  virtual HRESULT GetTag(long index, std::u16string* tag) = 0;
  virtual HRESULT GetName(long index, std::u16string* name) = 0;
  virtual HRESULT GetBusInformation(long index, std::u16string* busInformation) = 0;
  // A failure code means the text was not stored.
  virtual HRESULT SetBusInformation(long index, const std::u16string& busInformation) = 0;
  virtual HRESULT GetCount(long* count) = 0;
};

// The FDT PROFIBUS DP/V1 protocol id.
inline constexpr char16_t kProfibusDpV1ProtocolId[] = u"036D1499-387B-11D4-86E1-00E0987270B9";
