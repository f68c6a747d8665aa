// Going online and the whole-set transfers of every device that has a DTM.
#include "com/text.h"
#include "frame/app/demo/demo_run.h"
#include "frame/host/frame_error.h"

namespace frame {
namespace {

// A transfer that answers false does not stop the others: the device's tag is noted, the loop goes
// on, and one FrameError names them all at the end. An exception out of the transfer itself is not
// caught here, so it ends the loop at that slave.
void TransferEach(DemoRun& run, bool upload) {
  std::string failed;
  for (FoundSlave* slave : run.Served()) {
    run.console().Line((upload ? "upload " : "download ") + slave->instance->Label() + " at address " +
                       std::to_string(slave->address));
    const bool ok = upload ? run.frame->Upload(*slave->instance) : run.frame->Download(*slave->instance);
    // Each tag brings its own leading space, so DTM2 and DTM3 give "upload failed for DTM2 DTM3".
    if (!ok) failed += " " + Narrow(slave->instance->entry.systemTag);
  }
  if (!failed.empty()) throw FrameError(std::string(upload ? "upload" : "download") + " failed for" + failed);
}

}  // namespace

void SetDeviceCommunication(DemoRun& run) {
  for (FoundSlave* slave : run.Served()) {
    run.frame->SetCommunication(*slave->instance);
    run.console().Line(slave->instance->Label() + ": communication set on " + run.master->Label() +
                       " channel '" + Narrow(slave->instance->entry.parentChannel) + "'");
  }
}

void UploadDevices(DemoRun& run) {
  TransferEach(run, true);
}

void DownloadDevices(DemoRun& run) {
  TransferEach(run, false);
}

}  // namespace frame
