#!/usr/bin/env bash
# Builds the threaded tests with ThreadSanitizer into build-tsan and runs them through ctest: the
# command workers and their shutdown, the user-interface manager, the job handler, the simulated
# channel, QuillonDTM and the fault scenarios under load. No suppression file: every report counts.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${KRN_TSAN_BUILD:-$root/build-tsan}
# Test folders (below tests/) whose programs start threads.
folders=(devicedtm/family devicedtm/krn40 platform/dtmbase simulator quillondtm robustness)

"$root/scripts/setup.sh"
cmake -S "$root" -B "$dir" -DKRN_SANITIZE=thread -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# The test programs of those folders, as ctest knows them.
targets=()
for folder in "${folders[@]}"; do
  [ -f "$dir/tests/$folder/CTestTestfile.cmake" ] || continue
  targets+=($(sed -n 's|.*/\([A-Za-z0-9_]*\)\[1\]_include\.cmake.*|\1|p' "$dir/tests/$folder/CTestTestfile.cmake"))
done
cmake --build "$dir" -j"$(nproc)" --target "${targets[@]}"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
for folder in "${folders[@]}"; do
  [ -d "$dir/tests/$folder" ] || continue
  ctest --test-dir "$dir/tests/$folder" --output-on-failure -j"$(nproc)" --timeout 600
done
