// A KRN40DTM instance as a frame sets it up (InitNew, Environment, InitNew with the KRN40 device
// type, Config) and releases it again (communication first when it was set), with a recording frame
// of its own. Shared by the fuzz bodies, the robustness scenarios and the benchmarks.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "com/object.h"
#include "devicedtm/krn40/dtm_core_impl.h"
#include "dtmbase/dtm_core.h"
#include "fdt/communication.h"
#include "support/recording_frame.h"

namespace krn::robustness {

using Krn40Dtm = CDTMCore<krn40::CDTMCoreImpl>;

class Krn40Instance {
 public:
  // `initNew`: take the new-device road; without it the instance waits for IPersistStreamInit Load.
  // Throws std::runtime_error when a step of the road fails. Without `frame` a recording frame of
  // its own is used.
  explicit Krn40Instance(bool initNew = true, std::u16string systemTag = u"KRN40_1",
                         com::ComPtr<fdt::IFdtContainer> frame = {});
  ~Krn40Instance();
  Krn40Instance(const Krn40Instance&) = delete;
  Krn40Instance& operator=(const Krn40Instance&) = delete;

  // The rest of the stored-device road after a successful Load: Environment and Config.
  void Configure();
  // Sets the bus address and the communication and waits until the connect command has opened the
  // device connection; false when it does not within `timeout`.
  bool Connect(fdt::IFdtCommunication& channel, std::uint8_t busAddress,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // PrepareToReleaseCommunication, the prepared notice, ReleaseCommunication; false when the notice
  // does not come within `timeout`.
  bool ReleaseCommunication(std::chrono::milliseconds timeout = std::chrono::seconds(20));

  Krn40Dtm& Dtm() { return *dtm_; }
  krn40::CDTMCoreImpl& Core() { return dtm_->Core(); }
  // The recording frame (only when none was given).
  krn::test::RecordingFrame& Frame() { return *recording_; }
  // Every data-set variable, PVTypeTRD first, with the tag and the bus address at the end.
  std::vector<std::u16string> Values();

 private:
  const std::u16string systemTag_;
  com::ComPtr<krn::test::RecordingFrame> recording_;
  com::ComPtr<fdt::IFdtContainer> frame_;
  com::ComPtr<Krn40Dtm> dtm_;
};

}  // namespace krn::robustness
