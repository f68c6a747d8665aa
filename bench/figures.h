// The figures the benchmarks report against their targets: each benchmark records what it measured,
// and the program prints every figure beside its target once all have run.
#pragma once

#include <string>

namespace krn::bench {

enum class Better { Lower, Higher };

// Records one figure (the last record of a label counts).
void Report(const std::string& label, double measured, const std::string& unit, double target,
            Better better = Better::Lower);
// A figure without a target, shown for comparison.
void Note(const std::string& label, double measured, const std::string& unit);
// The table of every figure; answers whether each met its target.
bool PrintFigures();

// CPU time of every thread of the process so far: the software's own work, which a loaded machine
// does not stretch the way it stretches the wall time of the hand-offs between threads.
double ProcessCpuSeconds();

}  // namespace krn::bench
