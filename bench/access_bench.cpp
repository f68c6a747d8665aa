// (a) The time the software adds to one DP-V1 read and one write: a KRN40DTM's parameter access as
// its page handlers make it (CProfibusPAUtilities) -> QuillonDTM job -> driver-server stand-in ->
// simulated slave that answers at once, so every microsecond measured is the software's. The same
// access over the simulated channel (no QuillonDTM) is shown beside it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "devicedtm/krn40/transfer/transfer_rows.h"
#include "figures.h"
#include "robustness/support/quillon_road.h"
#include "simulator/channel/simulated_channel.h"
#include "simulator/profiles/krn40_profile.h"

namespace krn::bench {
namespace {

using robustness::Krn40Instance;
using robustness::QuillonRoad;

constexpr std::uint8_t kAddress = 7;
const family::TransferRow& kParameter = krn40::TransferRows()[0];  // a writable parameter of the data set

// One parameter access repeated (a read, or a write of the value read first); reports microseconds
// per access under `label`, against `target` when there is one.
void Measure(benchmark::State& state, CProfibusPAUtilities& access, bool write, const std::string& label,
             std::optional<double> target) {
  const std::u16string value = access.ReadFromDevice(kParameter.slot, kParameter.index);
  const double cpuStart = ProcessCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (write) {
      access.WriteToDevice(kParameter.slot, kParameter.index, value);
    } else {
      benchmark::DoNotOptimize(access.ReadFromDevice(kParameter.slot, kParameter.index));
    }
  }
  const double us =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() /
      static_cast<double>(state.iterations());
  const double cpuUs = (ProcessCpuSeconds() - cpuStart) * 1e6 / static_cast<double>(state.iterations());
  state.counters["us_per_access"] = us;
  state.counters["cpu_us_per_access"] = cpuUs;
  const std::string name = label + (write ? " write" : " read");
  if (target) {
    Note(name + " (wall)", us, "us");
    Report(name + " (CPU, all threads)", cpuUs, "us", *target);
  } else {
    Note(name + " (wall)", us, "us");
  }
}

void AccessThroughQuillon(benchmark::State& state, bool write) {
  QuillonRoad road;
  Krn40Instance& device = road.NewDevice(road.NewQuillon(u"Quillon1", std::chrono::seconds(30)), kAddress);
  Measure(state, device.Core().PAUtilities(), write, "(a) software time per DP-V1", 50);
}

void AccessThroughSimulatedChannel(benchmark::State& state, bool write) {
  sim::CSimulatedBus bus;
  bus.Plug(kAddress, sim::Krn40Profile());
  const auto channel = sim::CSimulatedChannel::Create(bus);
  auto device = std::make_unique<Krn40Instance>();
  if (!device->Connect(*channel, kAddress)) {
    state.SkipWithError("no connection over the simulated channel");
    return;
  }
  Measure(state, device->Core().PAUtilities(), write, "    simulated channel instead of QuillonDTM,",
          std::nullopt);
  device.reset();  // before the channel it uses
}

BENCHMARK_CAPTURE(AccessThroughQuillon, read, false)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(AccessThroughQuillon, write, true)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(AccessThroughSimulatedChannel, read, false)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(AccessThroughSimulatedChannel, write, true)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace krn::bench
