// IPersistStreamInit: how a frame creates a new data set or stores and restores a DTM's data set in
// its project stream.
#pragma once

#include <cstdint>

#include "com/guid.h"
#include "com/hresult.h"
#include "com/object.h"
#include "com/stream.h"

namespace fdt {

class IPersistStreamInit : public virtual com::IUnknown {
 public:
  static constexpr IID kIid = com::MakeGuid("7FD52380-4E07-101B-AE2D-08002B2EC713");
  virtual HRESULT GetClassID(CLSID* classId) = 0;
  // S_OK when the data set changed since the last save, S_FALSE otherwise.
  virtual HRESULT IsDirty() = 0;
  virtual HRESULT Load(com::IStream* stream) = 0;
  virtual HRESULT Save(com::IStream* stream, bool clearDirty) = 0;
  virtual HRESULT GetSizeMax(std::uint64_t* size) = 0;
  virtual HRESULT InitNew() = 0;
};

}  // namespace fdt
