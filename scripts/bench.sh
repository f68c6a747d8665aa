#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks (RelWithDebInfo, into build-bench) and runs them; the
# table at the end shows every figure beside its target: bench.sh [Google Benchmark options...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib/processors.sh"
dir=${KRN_BENCH_BUILD:-$root/build-bench}
"$root/scripts/setup.sh"
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(processors)}" --target krn_bench QuillonDriverServer
cd "$dir"
exec "$dir/bench/krn_bench" "$@"
