// The Quillon driver server as QuillonDTM reaches it: a server outside this system, created by its
// class id as COM creates a local server. One server object serves one connection (or one live
// list): read, write and disconnect carry no address and act on the slave of the object's connect.
//
// Every method answers through its last argument, set to VARIANT_TRUE on success; the HRESULT only
// says whether the call could be made. The caller sets the flag false before the call, so a server
// that fails may leave it untouched. Texts of the server (read data, live list) replace the out text.
#pragma once

#include <cstdint>
#include <string>

#include "com/hresult.h"
#include "com/object.h"

namespace quillon {

// The server's class, created as a local server.
inline constexpr CLSID kDriverServerClassId = com::MakeGuid("1EB8FCB0-CD39-426F-8DD6-8232A82A7349");

class IQuillonDriverServer : public virtual com::IUnknown {
 public:
  static constexpr IID kIid = com::MakeGuid("43CD089E-DBD4-4E54-BE63-0F20368E4BA3");
  // Connects to the slave at `address` (decimal text) through the interface the other texts describe.
  virtual HRESULT connect(const std::u16string& serialPort, const std::u16string& address,
                          const std::u16string& interfaceName, const std::u16string& masterAddress,
                          const std::u16string& slotTime, const std::u16string& connectTime,
                          VARIANT_BOOL* success) = 0;
  virtual HRESULT disconnect(VARIANT_BOOL* success) = 0;
  // The parameter's bytes as hex text, two digits per byte, no separators.
  virtual HRESULT read(std::uint16_t index, std::uint16_t slot, std::u16string* data,
                       VARIANT_BOOL* success) = 0;
  // The slaves on the bus: one 9-character entry per slave ("AA:LL:HH;": address, ident number low
  // byte, high byte, in hex), then a 4-character trailer.
  virtual HRESULT liveList(const std::u16string& serialPort, const std::u16string& address,
                           const std::u16string& interfaceName, const std::u16string& masterAddress,
                           const std::u16string& slotTime, const std::u16string& connectTime,
                           std::u16string* list, VARIANT_BOOL* success) = 0;
  virtual HRESULT write(std::uint16_t index, std::uint16_t slot, const std::u16string& data,
                        VARIANT_BOOL* success) = 0;
  // The DP-V1 error the slave answered this object's latest read or write with: six hex digits (error
  // decode, error code 1, error code 2); empty when that access was taken or no slave answered it.
  virtual HRESULT accessError(std::u16string* errorCode) = 0;
};

}  // namespace quillon
