// The orders in which a frame may let a DTM go while the DTM still works: the frame's calls, made in
// this order, before it drops its reference. Shared by the fault scenarios of the release.
#pragma once

#include <ostream>

#include "fdt/dtm.h"

namespace krn::robustness {

struct ReleaseOrder {
  const char* name;
  bool prepareCommunicationRelease;  // without waiting for the DTM's notice that it is prepared
  bool releaseCommunication;
};

// Each ends with PrepareToRelease and the decoupled release it posts: the frame is told and the
// DTM's base part ends. A frame never waits for the DTM in between.
inline constexpr ReleaseOrder kReleaseOrders[] = {
    {"AfterPreparingAndReleasingTheCommunication", true, true},
    {"AfterReleasingTheCommunicationUnprepared", false, true},
    {"AfterPreparingTheCommunicationRelease", true, false},
    {"WithTheCommunicationSet", false, false},
};

// Makes the order's calls on `dtm`, then PrepareToRelease, without waiting for the DTM; then runs what
// the release posted to the calling thread's apartment.
void MakeReleaseCalls(fdt::IDtm& dtm, const ReleaseOrder& order);

inline void PrintTo(const ReleaseOrder& order, std::ostream* out) {
  *out << order.name;
}

}  // namespace krn::robustness
