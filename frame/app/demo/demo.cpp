/*
 * Runs the demo as a table of steps that share one DemoRun, and stops at the first step that
 * throws. Later steps use what earlier ones left in that object, such as the catalog, the frame
 * and the slaves found, so the order of the table is part of the logic. A failure passes through
 * Failed, which releases the frame and gives the exit code.
 */
#include "frame/app/demo/demo.h"

#include <unistd.h>

#include <filesystem>

#include "frame/app/command_support.h"
#include "frame/app/demo/demo_run.h"
#include "frame/host/registration.h"

namespace frame {
namespace {

struct DemoStep {
  const char* name;  // what a test hook names
  const char* title;
  void (*run)(DemoRun&);
};

constexpr DemoStep kSteps[] = {
    {"catalog", "registered device DTMs and the device types they declare", ReadCatalog},
    {"bus", "simulated bus", PlugSlaves},
    {"project", "project with the communication DTM", CreateCommunicationDtm},
    {"scan", "scan through QuillonDTM", ScanBus},
    {"assign", "device DTMs by ident number", AssignDtms},
    {"communication", "set communication", SetDeviceCommunication},
    {"upload", "upload every device", UploadDevices},
    {"pages", "read KRN40 pages as a control does", ReadPages},
    {"write", "write the tag and read it back", WriteAndReadBack},
    {"download", "download every device", DownloadDevices},
    {"save", "save the project", SaveProject},
    {"release", "release frame 1", ReleaseFrame},
    {"reload", "reload the project in frame 2 and compare", ReloadProject},
};

// The process id in the name keeps demos that run at the same time from writing the same file.
std::string DefaultDemoProject() {
  return (std::filesystem::temp_directory_path() / ("dtmframe-demo-" + std::to_string(getpid()) + ".xml"))
      .string();
}

// Removes the demo's own project file when the demo ends, however it ends.
class TemporaryProject {
 public:
  explicit TemporaryProject(std::string path) : path_(std::move(path)) {}
  ~TemporaryProject() {
    std::error_code ignored;
    // The overload with an error code is used because a destructor must not throw, and the file
    // may not exist if the demo failed before the save. An empty path removes nothing.
    if (!path_.empty()) std::filesystem::remove(path_, ignored);
  }
  TemporaryProject(const TemporaryProject&) = delete;
  TemporaryProject& operator=(const TemporaryProject&) = delete;

 private:
  std::string path_;
};

int Failed(DemoRun& run, std::size_t step, const std::string& what) {
  run.console().Error("demo FAILED at step " + std::to_string(step + 1) + " (" + kSteps[step].title +
                      "): " + what);
  // The frame is null before the bus step and after the release step, so a failure there has
  // nothing to release. The step index counts from 0: index 3 is reported as step 4.
  if (run.frame) run.frame->ReleaseAll();
  return kExitFailure;
}

}  // namespace

int RunDemo(CommandContext& context, const std::string& projectPath, bool force, const DemoHooks& hooks) {
  Console& console = context.console;
  // The project is written at step 11: a path that cannot take it fails before the bus work.
  std::unique_ptr<ProjectLock> lock;
  if (!projectPath.empty()) {
    lock = LockNewProject(context, projectPath, force);
  }
  PrepareRegistry(context);
  DemoRun run(context, projectPath.empty() ? DefaultDemoProject() : projectPath);
  run.keepDevices = !projectPath.empty();
  // A project the user did not ask to keep goes with the demo.
  const TemporaryProject temporary(projectPath.empty() ? run.projectPath : std::string());
  const std::size_t count = std::size(kSteps);
  for (std::size_t k = 0; k < count; ++k) {
    const DemoStep& step = kSteps[k];
    console.Line("== step " + std::to_string(k + 1) + "/" + std::to_string(count) + ": " + step.title);
    try {
      // The hook runs inside the try, so an exception it throws is reported as a failure of the
      // step it precedes.
      if (hooks.beforeStep) hooks.beforeStep(step.name, run.frame.get());
      step.run(run);
    } catch (const std::exception& e) {
      return Failed(run, k, e.what());
    } catch (...) {
      return Failed(run, k, "an unexpected error");
    }
  }
  console.Line("demo: every step did what it should");
  return kExitSuccess;
}

}  // namespace frame
