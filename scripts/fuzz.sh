#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang, AddressSanitizer and UndefinedBehaviorSanitizer, and runs
# them side by side for a bounded time from their stored corpus: fuzz.sh [seconds, default 30]
# (KRN_FUZZ_BUILD names the build folder: the AddressSanitizer test build configured with
# -DKRN_FUZZ=ON serves, so CI compiles the code under clang once).
# A crash, a sanitizer report or a broken promise fails the run; the input that did it is kept in
# build-fuzz/artifacts/<harness>/ and belongs in fuzz/corpus/<harness>/ once the fault is fixed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib/processors.sh"
seconds=${1:-30}
dir=${KRN_FUZZ_BUILD:-$root/build-fuzz}
source "$root/scripts/lib/sanitizer_build.sh"
harnesses=(ui_request parameter_import stored_stream dpv1_response driver_answers project_file)

"$root/scripts/setup.sh"
CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -DKRN_FUZZ=ON -DKRN_SANITIZE=address "${sanitizer_build[@]}" \
  >/dev/null
cmake --build "$dir" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(processors)}" --target "${harnesses[@]/#/fuzz_}"

# The harnesses run side by side, each for the given wall time: the run takes the time of one.
# The working corpus grows across runs in the build folder; the stored seeds are read, never written.
# Leaks are left to the AddressSanitizer test run: the per-input leak scan (DTM threads allocate
# across inputs) would take nine tenths of the time.
run_harness() {
  local harness=$1 corpus="$dir/corpus/$1" artifacts="$dir/artifacts/$1"
  mkdir -p "$corpus" "$artifacts"
  (cd "$dir" && "$dir/fuzz/fuzz_$harness" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -detect_leaks=0 \
     -artifact_prefix="$artifacts/" -print_final_stats=1 "$corpus" "$root/fuzz/corpus/$harness" \
     >"$dir/fuzz_$harness.log" 2>&1)
}
echo "fuzz: ${harnesses[*]} side by side for ${seconds}s"
pids=()
for harness in "${harnesses[@]}"; do
  run_harness "$harness" &
  pids+=($!)
done
failed=()
for i in "${!harnesses[@]}"; do
  harness=${harnesses[$i]}
  if ! wait "${pids[$i]}"; then
    failed+=("$harness")
    tail -n 40 "$dir/fuzz_$harness.log"
  fi
  echo "fuzz: $harness"
  grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb" "$dir/fuzz_$harness.log" | sed "s/^/  /" || true
done
if ((${#failed[@]})); then
  echo "fuzz: FAILED: ${failed[*]} (inputs in $dir/artifacts/)"
  exit 1
fi
echo "fuzz: ${#harnesses[@]} harnesses ran ${seconds}s side by side without a crash"
