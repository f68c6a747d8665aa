// The page-access object of a device DTM core: a DP-V1 access and the PA utilities bound to it, built in
// that order and destroyed in reverse. The core holds one for the read pages and one for the write
// pages; Callback_SetCommunication binds both to the instance's one device connection.
#pragma once

#include "dtmbase/dpv1/dpv1_access_synchron.h"
#include "dtmbase/dpv1/profibus_pa_utilities.h"

namespace family {

class BlockAccess {
 public:
  BlockAccess() = default;  // both parts unbound; no device traffic
  BlockAccess(const BlockAccess&) = delete;
  BlockAccess& operator=(const BlockAccess&) = delete;

  CDPV1AccessSynchron& DPV1Access() { return m_oDPV1Access; }
  // The page handlers read and write the device by (slot, index) through this part.
  CProfibusPAUtilities& PAUtilities() { return m_oPAUtilities; }

 private:
  CDPV1AccessSynchron m_oDPV1Access;
  CProfibusPAUtilities m_oPAUtilities;
};

}  // namespace family
