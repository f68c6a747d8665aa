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

}  // namespace krn::bench
