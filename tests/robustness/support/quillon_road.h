// The whole communication road on the simulated bus: KRN40DTM instances under QuillonDTM instances,
// QuillonDTM reaching the slaves through the driver-server stand-in (its module registered once per
// process and created by QuillonDTM by class id). Everything is released in the frame's order when
// the road goes: device DTMs first, then each QuillonDTM.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "com/object.h"
#include "dtmbase/dtm_core.h"
#include "fdt/communication.h"
#include "quillondtm/dtm_core_impl.h"
#include "robustness/support/krn40_device.h"
#include "simulator/bus/simulated_bus.h"
#include "simulator/driverserver/driver_server_host.h"
#include "support/recording_frame.h"

namespace krn::robustness {

using QuillonDtm = CDTMCore<quillon::CDTMCoreImpl>;

class QuillonRoad {
 public:
  // Registers the driver-server module from KRN_MODULE_DIR (throws std::runtime_error when it cannot)
  // and hands the host this road's bus.
  QuillonRoad();
  ~QuillonRoad();
  QuillonRoad(const QuillonRoad&) = delete;
  QuillonRoad& operator=(const QuillonRoad&) = delete;

  // A QuillonDTM with its communication set; its server calls time out after `callTimeLimit`.
  QuillonDtm& NewQuillon(const std::u16string& systemTag, std::chrono::milliseconds callTimeLimit);
  // Hands the road's reference to `quillon` over: the caller lets it go as a frame would, and the road
  // no longer releases it.
  com::ComPtr<QuillonDtm> TakeQuillon(QuillonDtm& quillon);
  // The channel a child of the QuillonDTM reaches it through.
  static com::ComPtr<fdt::IFdtCommunication> ChannelOf(QuillonDtm& quillon);
  // A new KRN40DTM connected through `quillon` to a KRN40-P plugged at `address`; throws
  // std::runtime_error when it does not connect.
  Krn40Instance& NewDevice(QuillonDtm& quillon, std::uint8_t address);
  // A scan of every address through the channel of `quillon`: the scan answer, or nullopt when the
  // channel refuses the scan or does not answer within `timeout`.
  static std::optional<std::u16string> Scan(QuillonDtm& quillon,
                                            std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // The communication every QuillonDTM of the road is given (it never uses it).
  static com::ComPtr<fdt::IFdtCommunication> Parent();
  // The frame the QuillonDTM instances tell of themselves.
  krn::test::RecordingFrame& QuillonFrame() { return *frame_; }

  sim::CSimulatedBus& Bus() { return bus_; }
  sim::CDriverServerHost& Host() { return host_; }

 private:
  sim::CSimulatedBus bus_;
  sim::CDriverServerHost& host_ = sim::CDriverServerHost::Instance();
  com::ComPtr<krn::test::RecordingFrame> frame_;
  std::vector<com::ComPtr<QuillonDtm>> quillons_;
  std::vector<std::unique_ptr<Krn40Instance>> devices_;
};

}  // namespace krn::robustness
