// The benchmark program: Google Benchmark's own output, then every figure beside its target.
// Exit 0 when the benchmarks ran, whether or not each target was met (the table says which).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "figures.h"

int main(int argc, char** argv) {
  // The driver-server module is found where the build put it unless the caller says otherwise.
  setenv("KRN_MODULE_DIR", KRN_BENCH_MODULE_DIR, 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  krn::bench::PrintFigures();
  return 0;
}
