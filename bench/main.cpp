// The benchmark program: Google Benchmark's own output, then every figure beside its target.
// Exit 0 when the benchmarks ran, whether or not each target was met (the table says which).
#include <benchmark/benchmark.h>

#include "figures.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  krn::bench::PrintFigures();
  return 0;
}
