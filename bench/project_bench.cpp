// (d) A project of 1000 KRN40DTM instances: creating them as a frame creates new devices, saving the
// project (each instance's data set into the frame's project file) and loading it into new instances
// (read the file, create each DTM, load its data set, Environment and Config), with the memory the
// instances take (resident set, and its peak, per instance).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "com/stream.h"
#include "com/text.h"
#include "fdt/frame.h"
#include "figures.h"
#include "frame/host/project_file.h"
#include "robustness/support/krn40_device.h"

namespace krn::bench {
namespace {

using robustness::Krn40Instance;

// The per-instance memory figures divide by this, but the printed labels spell out 1000 as fixed
// text, so a change here needs the labels changed too.
constexpr int kInstances = 1000;

// A frame that answers everything and keeps nothing, so that the memory measured is the DTMs'.
class QuietFrame : public com::Object<fdt::IFdtContainer, fdt::IDtmEvents, fdt::IFdtDialog> {
 public:
  HRESULT LockDataSet(const std::u16string&, VARIANT_BOOL* granted) override { return Yes(granted); }
  HRESULT UnlockDataSet(const std::u16string&, VARIANT_BOOL* result) override { return Yes(result); }
  HRESULT SaveRequest(const std::u16string&, VARIANT_BOOL* accepted) override { return Yes(accepted); }
  HRESULT OnFunctionChanged(const std::u16string&) override { return S_OK; }
  HRESULT OnPreparedToReleaseCommunication(const std::u16string&) override { return S_OK; }
  HRESULT OnPreparedToRelease(const std::u16string&) override { return S_OK; }
  HRESULT OnInvokedFunctionFinished(const std::u16string&, VARIANT_BOOL) override { return S_OK; }
  HRESULT OnProgress(const std::u16string&, const std::u16string&, short, VARIANT_BOOL) override {
    return S_OK;
  }
  HRESULT OnErrorMessage(const std::u16string&, const std::u16string&) override { return S_OK; }
  HRESULT OnUploadFinished(const std::u16string&, VARIANT_BOOL) override { return S_OK; }
  HRESULT OnDownloadFinished(const std::u16string&, VARIANT_BOOL) override { return S_OK; }
  HRESULT OnParameterChanged(const std::u16string&, const std::u16string&) override { return S_OK; }
  HRESULT UserDialog(const std::u16string&, const std::u16string&, std::u16string* answer) override {
    if (answer) answer->clear();
    return S_OK;
  }

 private:
  // The frame's consent to a request; a caller that passes no flag still gets S_OK.
  static HRESULT Yes(VARIANT_BOOL* flag) {
    if (flag) *flag = VARIANT_TRUE;
    return S_OK;
  }
};

// VmRSS or VmHWM of this process, in KiB.
long StatusKiB(const std::string& field) {
  // The colon makes the field name match whole. For "VmRSS:   5120 kB" the text after the colon
  // goes to stol, which skips the blanks and stops at the unit, giving 5120. A field that is not
  // found gives 0.
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  return 0;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::u16string SystemTag(int k) {
  return u"KRN40_" + com::FormatDecimal(k);
}

// One pass creates all instances, saves each into a project held in memory, writes the file, drops
// the instances and rebuilds them from the file. The wall clock is restarted for each phase, while
// the CPU reading runs from before the save until after the load.
void ThousandInstanceProject(benchmark::State& state) {
  const auto frame = com::ComPtr<QuietFrame>(new QuietFrame());
  // The process id in the name keeps two benchmark processes running at once from overwriting each
  // other's project.
  const std::string path =
      (std::filesystem::temp_directory_path() / ("krn_bench_project_" + std::to_string(getpid()) + ".xml"))
          .string();
  for (auto _ : state) {
    std::vector<std::unique_ptr<Krn40Instance>> instances;
    // The baseline of every per-instance memory figure, taken once the shared frame exists and
    // before the first DTM does.
    const long rssBefore = StatusKiB("VmRSS");
    auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < kInstances; ++k)
      instances.push_back(std::make_unique<Krn40Instance>(true, SystemTag(k), frame));
    const double created = Seconds(start);
    const long rssCreated = StatusKiB("VmRSS");

    double cpu = ProcessCpuSeconds();
    start = std::chrono::steady_clock::now();
    frame::Project project;
    for (int k = 0; k < kInstances; ++k) {
      auto stream = com::ComPtr<com::CMemoryStream>(new com::CMemoryStream());
      // The cast picks the persistence interface on which Save is called. Any answer but S_OK ends
      // the benchmark, even another success code, since an incomplete data set would distort the
      // load that follows.
      if (static_cast<fdt::IPersistStreamInit&>(instances[k]->Dtm()).Save(stream.get(), true) != S_OK) {
        state.SkipWithError("a data set did not save");
        return;
      }
      // The tag comes from the same SystemTag(k) that named the instance, so the load loop can
      // rebuild each instance under its former tag from the entry alone.
      project.entries.push_back({SystemTag(k), u"KRN40DTM.DTMCore.1", u"KRN40", {}, {}, 0, stream->bytes()});
    }
    frame::WriteProjectFile(path, project);
    const double saved = Seconds(start);
    // Dropped after the save time is taken and before the load clock starts, so destroying the
    // first set counts in neither wall time, and the two sets of instances are not alive together.
    instances.clear();

    start = std::chrono::steady_clock::now();
    const frame::Project loaded = frame::ReadProjectFile(path);
    for (const frame::ProjectEntry& entry : loaded.entries) {
      // Created with false where the new devices above were created with true: this instance's
      // data comes from the stream loaded below.
      instances.push_back(std::make_unique<Krn40Instance>(false, entry.systemTag, frame));
      auto stream = com::ComPtr<com::CMemoryStream>(new com::CMemoryStream(entry.dataSet));
      if (static_cast<fdt::IPersistStreamInit&>(instances.back()->Dtm()).Load(stream.get()) != S_OK) {
        state.SkipWithError("a data set did not load");
        return;
      }
      // Runs after Load, so that the instance is configured with its data set already in place;
      // its time is part of the load figure.
      instances.back()->Configure();
    }
    const double reloaded = Seconds(start);
    cpu = ProcessCpuSeconds() - cpu;
    // Read while the loaded instances are still alive; after the clear below the value would no
    // longer show what they take.
    const long rssLoaded = StatusKiB("VmRSS");
    const long peak = StatusKiB("VmHWM");
    // The size has to be taken before the file is removed.
    const auto fileBytes = std::filesystem::file_size(path);
    instances.clear();
    std::remove(path.c_str());

    Note("(d) create 1000 new KRN40DTM instances", created * 1e3, "ms");
    Note("(d) save the 1000-instance project", saved * 1e3, "ms");
    Note("(d) load it into 1000 new instances", reloaded * 1e3, "ms");
    // Both wall times are in seconds: 0.3 s to save and 0.5 s to load give 800 ms, which meets the
    // target of 1000 ms.
    Report("(d) save + load", (saved + reloaded) * 1e3, "ms", 1000);
    Note("    save + load, CPU of all threads", cpu * 1e3, "ms");
    Note("    project file size", static_cast<double>(fileBytes) / 1024, "KiB");
    Note("    resident memory per new instance", static_cast<double>(rssCreated - rssBefore) / kInstances,
         "KiB");
    Note("    resident memory per loaded instance", static_cast<double>(rssLoaded - rssBefore) / kInstances,
         "KiB");
    // The peak is the highest resident size the process has reached, less the baseline: a rise of
    // 180000 KiB over 1000 instances is 180 KiB each, within the target of 200.
    Report("(d) peak memory per instance", static_cast<double>(peak - rssBefore) / kInstances, "KiB", 200);
    Note("    peak resident memory of the process", static_cast<double>(peak) / 1024, "MiB");
  }
}

// A single iteration, because one pass already covers a thousand instances and records the
// complete set of figures.
BENCHMARK(ThousandInstanceProject)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace krn::bench
