// (b) A whole KRN40 upload and download through QuillonDTM with slaves that answer at once, and
// (c) the same with the simulated segment timed as a 31.25 kbit/s PROFIBUS PA segment needs for each
// exchange's telegrams, reported as the ratio of the total time to that bus time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <string>

#include "com/text.h"
#include "figures.h"
#include "robustness/support/quillon_road.h"

namespace krn::bench {
namespace {

using robustness::Krn40Instance;
using robustness::QuillonRoad;

constexpr std::uint8_t kAddress = 7;

// Requests the transfer as the frame does and waits for its finished notice; false on failure.
bool Transfer(Krn40Instance& device, bool upload, int& count) {
  VARIANT_BOOL accepted = VARIANT_FALSE;
  const std::u16string invokeId = u"transfer-" + com::FormatDecimal(++count);
  const HRESULT hr = upload ? device.Dtm().UploadRequest(invokeId, u"", &accepted)
                            : device.Dtm().DownloadRequest(invokeId, u"", &accepted);
  if (FAILED(hr) || !accepted) return false;
  const std::string finished = upload ? "OnUploadFinished" : "OnDownloadFinished";
  auto& log = device.Frame().Log();
  if (!log.WaitFor(finished, static_cast<std::size_t>(count), std::chrono::minutes(2))) return false;
  return log.CallsOf(finished).back().args.at(1) == u"1";
}

void WholeSet(benchmark::State& state, bool upload, bool timedSegment) {
  QuillonRoad road;
  Krn40Instance& device = road.NewDevice(road.NewQuillon(u"Quillon1", std::chrono::seconds(30)), kAddress);
  int uploads = 0, downloads = 0;
  if (!Transfer(device, true, uploads)) {  // a download sends what an upload stored
    state.SkipWithError("the first upload failed");
    return;
  }
  sim::CSimulatedBus& bus = road.Bus();
  if (timedSegment) bus.SetSegmentTiming(sim::SegmentTiming{});
  const auto busBefore = bus.SegmentTime();
  const auto accessesBefore = bus.AccessLog(kAddress).size();
  const double cpuStart = ProcessCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (!Transfer(device, upload, upload ? uploads : downloads)) {
      state.SkipWithError("a transfer failed");
      return;
    }
  }
  const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = ProcessCpuSeconds() - cpuStart;
  const double busTime = std::chrono::duration<double>(bus.SegmentTime() - busBefore).count();
  const auto n = static_cast<double>(state.iterations());
  const double accesses = static_cast<double>(bus.AccessLog(kAddress).size() - accessesBefore) / n;
  const std::string what = upload ? "upload" : "download";
  state.counters["accesses"] = accesses;
  state.counters["ms_per_transfer"] = total / n * 1e3;
  if (!timedSegment) {
    Note("(b) whole " + what + " via QuillonDTM, no bus latency", total / n * 1e3, "ms");
    Note("    " + what + " per access (" + std::to_string(static_cast<int>(accesses)) + " accesses)",
         total / n / accesses * 1e6, "us");
    Note("    " + what + " CPU per access, all threads", cpu / n / accesses * 1e6, "us");
    return;
  }
  state.counters["bus_ms_per_transfer"] = busTime / n * 1e3;
  Note("(c) whole " + what + " on a 31.25 kbit/s PA segment", total / n * 1e3, "ms");
  Note("    bus time of its telegrams", busTime / n * 1e3, "ms");
  Report("(c) " + what + ": total time / bus time", total / busTime, "x", 1.01);
  bus.SetSegmentTiming(std::nullopt);
}

BENCHMARK_CAPTURE(WholeSet, upload, true, false)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK_CAPTURE(WholeSet, download, false, false)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK_CAPTURE(WholeSet, upload_on_pa_segment, true, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK_CAPTURE(WholeSet, download_on_pa_segment, false, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

}  // namespace
}  // namespace krn::bench
