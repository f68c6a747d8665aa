// (a) The time the software adds to one DP-V1 read and one write: a KRN40DTM's parameter access as
// its page handlers make it (CProfibusPAUtilities) -> QuillonDTM job -> driver-server stand-in ->
// simulated slave that answers at once, so every microsecond measured is the software's. The same
// access over the simulated channel (no QuillonDTM) is shown beside it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "devicedtm/krn40/transfer/transfer_table.h"
#include "figures.h"
#include "robustness/support/quillon_road.h"
#include "simulator/channel/simulated_channel.h"
#include "simulator/profiles/krn40_profile.h"

namespace krn::bench {
namespace {

using robustness::Krn40Instance;
using robustness::QuillonRoad;

constexpr std::uint8_t kAddress = 7;
const krn40::TransferRow& kParameter = krn40::kTransferTable[0];  // a writable parameter of the data set

// A parameter access repeated; reports microseconds per access under `label`.
template <class Access>
void Measure(benchmark::State& state, const std::string& label, double target, Access&& access) {
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) access();
  const double us =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() /
      static_cast<double>(state.iterations());
  state.counters["us_per_access"] = us;
  if (target > 0) {
    Report(label, us, "us", target);
  } else {
    Note(label, us, "us");
  }
}

void AccessThroughQuillon(benchmark::State& state, bool write) {
  QuillonRoad road;
  Krn40Instance& device = road.NewDevice(road.NewQuillon(u"Quillon1", std::chrono::seconds(30)), kAddress);
  CProfibusPAUtilities& access = device.Core().PAUtilities();
  const std::u16string value = access.ReadFromDevice(kParameter.slot, kParameter.index);
  Measure(state,
          write ? "(a) DP-V1 write via QuillonDTM, software time"
                : "(a) DP-V1 read via QuillonDTM, software time",
          50, [&] {
            if (write) {
              access.WriteToDevice(kParameter.slot, kParameter.index, value);
            } else {
              benchmark::DoNotOptimize(access.ReadFromDevice(kParameter.slot, kParameter.index));
            }
          });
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
  CProfibusPAUtilities& access = device->Core().PAUtilities();
  const std::u16string value = access.ReadFromDevice(kParameter.slot, kParameter.index);
  Measure(state,
          write ? "    write via simulated channel (no QuillonDTM)"
                : "    read via simulated channel (no QuillonDTM)",
          0, [&] {
            if (write) {
              access.WriteToDevice(kParameter.slot, kParameter.index, value);
            } else {
              benchmark::DoNotOptimize(access.ReadFromDevice(kParameter.slot, kParameter.index));
            }
          });
  device.reset();  // before the channel it uses
}

BENCHMARK_CAPTURE(AccessThroughQuillon, read, false)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(AccessThroughQuillon, write, true)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(AccessThroughSimulatedChannel, read, false)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(AccessThroughSimulatedChannel, write, true)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace krn::bench
