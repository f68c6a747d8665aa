/*
 * Turns an order's two flags into release calls; with both false, PrepareToRelease is the only
 * call before the apartment is pumped.
 */
#include "robustness/support/release_orders.h"

#include "dtmbase/apartment.h"

namespace krn::robustness {

void MakeReleaseCalls(fdt::IDtm& dtm, const ReleaseOrder& order) {
  VARIANT_BOOL ok = VARIANT_FALSE;
  if (order.prepareCommunicationRelease) dtm.PrepareToReleaseCommunication(&ok);
  if (order.releaseCommunication) dtm.ReleaseCommunication(&ok);
  dtm.PrepareToRelease(&ok);
  PumpApartment();
}

}  // namespace krn::robustness
