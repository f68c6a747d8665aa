// A device DTM of any of the five devices as a frame and a control drive it: the object through its
// FDT interfaces, its family core, and a simulated bus where its device answers at kAddress. The
// suites of this folder run one table of cases over the five devices.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "com/object.h"
#include "devicedtm/family/device_core.h"
#include "dtmbase/dtm_core.h"
#include "dtmbase/logger.h"
#include "every_device/family_devices.h"
#include "simulator/bus/simulated_bus.h"
#include "simulator/channel/simulated_channel.h"
#include "simulator/profiles/device_profile.h"
#include "support/device_dtm_helpers.h"
#include "support/recording_control.h"
#include "support/recording_frame.h"
#include "xml/dom.h"

namespace family::test {

using Update = std::pair<long, std::u16string>;

// A data-set reply (9100) without what numbers it (its place among the data-set replies, the id of
// the save it follows): the data set it shows.
std::u16string DataSetShown(const std::u16string& reply);
// An attribute of a reply's ViewData; empty when it has none.
std::u16string RootAttribute(const std::u16string& reply, const std::u16string& name);

class EveryDevice : public testing::TestWithParam<DeviceCase> {
 protected:
  static constexpr std::uint8_t kAddress = 9;
  static constexpr char16_t kSystemTag[] = u"DEVICE_1";

  EveryDevice();
  ~EveryDevice() override;

  CDeviceDtmCore& Core() { return *dtm_.core; }
  const DeviceDtmIdentity& Identity() { return dtm_.core->Identity(); }
  const std::vector<DataSetVariable>& Table() { return Identity().dataSet(); }
  std::u16string Value(std::size_t row) { return Core().DataSetVariable(row).GetValue(); }
  krn::test::CallLog& FrameLog() { return frame_->Log(); }

  // A new instance on its own frame, through the frame's road up to the configuration.
  AnyDtm NewInstance(fdt::IFdtContainer* frame, const std::u16string& systemTag);
  void Release(AnyDtm& dtm, const krn::test::CallLog& frameLog);
  // SetCommunication and the wait for the device connection; the access log starts empty.
  void Connect();
  // SetCommunication while no device answers at kAddress: the instance stays disconnected.
  void ConnectWithoutDevice();
  void ReleaseCommunication();
  // Requests the transfer (`upload` or not) and waits for its `count`-th end.
  void Run(bool upload, const std::u16string& invokeId, std::size_t count = 1);
  static std::string Finished(bool upload) { return upload ? "OnUploadFinished" : "OnDownloadFinished"; }
  HRESULT Read(const std::u16string& code, const std::vector<std::u16string>& values = {});
  HRESULT Write(const std::u16string& code, const std::vector<std::u16string>& values = {});
  // The control's notes but the base library's status notes (code 1), once all queued are delivered.
  std::vector<Update> Replies();
  std::vector<std::uint8_t> Save(AnyDtm& dtm);
  // What the DTM exports (GetParameters), with every variable left out but those of the rows named.
  xml::Document ExportWithOnly(const std::vector<std::size_t>& rows);
  // The frame saves the project; what a failed transfer must leave as it found it.
  void SaveProject();
  krn::test::DataSetSnapshot Snapshot();
  // The device without the parameter of data-set row `row`: its accesses fail.
  void PlugDeviceWithout(std::size_t row);
  // The entries of `level` logged since the logger's last ClearEntries, each as "text | detail".
  static std::vector<std::u16string> Logged(LogLevel level = LOG_LEVEL_ERROR);
  // The hex text the simulated device holds for data-set row `row`.
  std::u16string DeviceValue(std::size_t row) const;

  sim::CSimulatedBus bus_;
  com::ComPtr<sim::CSimulatedChannel> channel_;
  com::ComPtr<krn::test::ProgressPlacingFrame> frame_;
  AnyDtm dtm_;
  com::ComPtr<krn::test::RecordingControl> control_;
};

}  // namespace family::test
