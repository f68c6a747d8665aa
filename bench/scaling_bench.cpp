// (e) Scaling: 1, 10 and 50 KRN40DTM instances under one QuillonDTM uploading their whole data sets at
// once, with slaves that answer at once. The CPU of all threads per DP-V1 access must stay within 20 %
// of the single DTM's figure as the count grows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "com/text.h"
#include "figures.h"
#include "robustness/support/quillon_road.h"

namespace krn::bench {
namespace {

using robustness::Krn40Instance;
using robustness::QuillonDtm;
using robustness::QuillonRoad;

// Device k sits at kFirstAddress + k, so the largest run, with 50 devices, fills addresses 10 to
// 59.
constexpr std::uint8_t kFirstAddress = 10;
constexpr int kUploadsPerRun = 50;  // over all DTMs, so each row measures a like amount of work
// CPU microseconds per access of the one-DTM run, kept for the larger runs to divide by; 0 until
// that run has finished.
double singleCpuPerAccess = 0;

void ConcurrentUploads(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  QuillonRoad road;
  QuillonDtm& quillon = road.NewQuillon(u"Quillon1", std::chrono::seconds(30));
  std::vector<Krn40Instance*> devices;
  for (int k = 0; k < count; ++k)
    devices.push_back(&road.NewDevice(quillon, static_cast<std::uint8_t>(kFirstAddress + k)));
  // 1, 10 and 50 devices give 50, 5 and 1 rounds, each 50 uploads in total. The max keeps at least
  // one round should a count exceed kUploadsPerRun.
  const int rounds = std::max(1, kUploadsPerRun / count);
  std::size_t accesses = 0;
  double cpu = 0, wall = 0;
  // Counts on across iterations, because the frame logs keep earlier notices: after round r a
  // device must have logged r + 1 finished notices.
  int round = 0;
  for (auto _ : state) {
    // Emptied before each timed stretch, so the accesses added up below belong to this iteration
    // alone.
    road.Bus().ClearAccessLogs();
    const double cpuStart = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r, ++round) {
      // Every device is asked before any is waited for; waiting inside this loop would run the
      // uploads one after another.
      for (Krn40Instance* device : devices) {
        VARIANT_BOOL accepted = VARIANT_FALSE;
        if (FAILED(device->Dtm().UploadRequest(u"upload-" + com::FormatDecimal(round), u"", &accepted)) ||
            !accepted) {
          state.SkipWithError("an upload was refused");
          return;
        }
      }
      for (Krn40Instance* device : devices) {
        if (!device->Frame().Log().WaitFor("OnUploadFinished", static_cast<std::size_t>(round) + 1,
                                           std::chrono::minutes(5))) {
          state.SkipWithError("an upload did not finish");
          return;
        }
      }
    }
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu += ProcessCpuSeconds() - cpuStart;
    // The logs are read after both clocks, so counting adds nothing to the measured time.
    for (int k = 0; k < count; ++k)
      accesses += road.Bus().AccessLog(static_cast<std::uint8_t>(kFirstAddress + k)).size();
  }
  const double cpuPerAccess = cpu / static_cast<double>(accesses) * 1e6;
  state.counters["cpu_us_per_access"] = cpuPerAccess;
  const std::string label =
      "(e) " + std::to_string(count) + " DTM" + (count > 1 ? "s" : "") + " uploading at once, CPU per access";
  Note(label, cpuPerAccess, "us");
  Note("    wall time per access", wall / static_cast<double>(accesses) * 1e6, "us");
  // Without a one-DTM figure, as when a filter leaves that run out, no ratio is reported. With 40
  // us alone and 46 us among ten, the ratio is 1.15, within 1.2.
  if (count == 1) {
    singleCpuPerAccess = cpuPerAccess;
  } else if (singleCpuPerAccess > 0) {
    Report("(e) " + std::to_string(count) + " DTMs: CPU per access / one DTM's",
           cpuPerAccess / singleCpuPerAccess, "x", 1.2);
  }
}

// The count of 1 is registered first because the later runs need its figure.
BENCHMARK(ConcurrentUploads)
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
}  // namespace krn::bench
