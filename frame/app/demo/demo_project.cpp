// The project saved, the frame released in order, and the project reloaded in a new frame with
// every data set as it was saved.
#include <algorithm>
#include <optional>

#include "com/text.h"
#include "frame/app/command_support.h"
#include "frame/app/demo/demo_run.h"
#include "frame/host/frame_error.h"
#include "simulator/driverserver/driver_server_host.h"

namespace frame {

void SaveProject(DemoRun& run) {
  // Stays empty for a temporary project, which then skips all handling of device values. Otherwise
  // it is set up before the save and forgets only after the save has succeeded.
  std::optional<ReplacedDevices> replaced;
  if (run.keepDevices) replaced.emplace(run.context, run.projectPath);
  // Later commands on the project find the devices as the demo leaves them, in a file of their own
  // that the project records.
  StoredDevices devices;
  // A device is kept only if its address is in the plant list, a slave stands there and some value
  // has changed. The device of another maker has no library and is not in the list, so it is
  // passed over.
  if (replaced)
    for (const auto& [address, library] : run.plantList)
      if (const auto slave = run.frame->Bus().Slave(address))
        if (std::vector<sim::SlaveValue> changed = ChangedValues(library, *slave); !changed.empty())
          devices[{address, library}] = std::move(changed);
  // The id must be set on the frame before the save, because the same id goes to
  // WriteProjectDevices afterwards and ties the two files together. With no changed values it is
  // empty and no device file is written.
  const std::string id = devices.empty() ? std::string() : NewDevicesId();
  run.frame->SetDevicesId(id);
  run.saved = run.frame->SaveProjectFile(run.projectPath);
  run.console().Line("saved " + std::to_string(run.saved.entries.size()) + " DTMs to " + run.projectPath);
  PrintTopology(run.console(), run.saved, {});
  if (!replaced) return;
  replaced->Forget();
  if (devices.empty()) return;
  const std::string path = DeviceValuesPath(run.projectPath);
  WriteProjectDevices(run.projectPath, devices, id);
  run.console().Line("kept the values of the simulated devices in " + path);
}

void ReleaseFrame(DemoRun& run) {
  // This list only serves the printed line; ReleaseAll does the releasing.
  std::vector<DtmInstance*> order = run.frame->Instances();
  std::reverse(order.begin(), order.end());  // children before their communication DTM
  std::string labels;
  for (DtmInstance* instance : order) labels += " " + Narrow(instance->entry.systemTag);
  run.console().Line("releasing, children first:" + labels);
  run.frame->ReleaseAll();
  // The frame goes before the live objects are counted, so that nothing it holds is counted as
  // left open. The pointers to its instances are cleared because they would dangle.
  run.frame.reset();
  run.master = nullptr;
  for (FoundSlave& slave : run.slaves) slave.instance = nullptr;
  const int open = sim::CDriverServerHost::Instance().LiveObjects();
  if (open != 0) throw FrameError(std::to_string(open) + " driver-server objects are still open");
  run.console().Line("every DTM released, no driver-server object left open");
}

void ReloadProject(DemoRun& run) {
  run.frame = MakeHost(run.context);
  run.frame->OpenProjectFile(run.projectPath);
  const std::vector<DtmInstance*> instances = run.frame->Instances();
  // The loop below uses one index for both lists, so their sizes must match first. Instances are
  // paired with saved entries by position, not by tag.
  if (instances.size() != run.saved.entries.size()) throw FrameError("the reloaded project has another size");
  std::string differing;
  for (std::size_t k = 0; k < instances.size(); ++k) {
    DtmInstance& instance = *instances[k];
    const bool clean = !run.frame->IsDirty(instance);
    const bool equal = run.frame->CurrentDataSet(instance) == run.saved.entries[k].dataSet;
    // Differences are gathered rather than thrown at once, so the final error names all the DTMs
    // concerned.
    if (!clean || !equal) differing += " " + Narrow(instance.entry.systemTag);
    run.console().Line(instance.Label() + ": data set " +
                       std::to_string(run.saved.entries[k].dataSet.size()) + " bytes, " +
                       (equal ? "equal" : "DIFFERENT") + ", " + (clean ? "not dirty" : "DIRTY"));
  }
  // Released before the throw below, so Failed finds no frame left to release.
  run.frame->ReleaseAll();
  run.frame.reset();
  if (!differing.empty()) throw FrameError("data sets changed by the reload:" + differing);
}

}  // namespace frame
