#!/usr/bin/env bash
# Builds every test program with ThreadSanitizer into build-tsan and runs them all through ctest:
# the command workers and their shutdown in every device DTM, the user-interface manager, the job
# handler, the simulated channel, QuillonDTM, the frame host, the controls and the fault scenarios
# under load. A program that starts no thread costs little; one left out can hide a race. No
# suppression file: every report counts.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib/processors.sh"
dir=${KRN_TSAN_BUILD:-$root/build-tsan}
source "$root/scripts/lib/test_targets.sh"
source "$root/scripts/lib/sanitizer_build.sh"

"$root/scripts/setup.sh"
cmake -S "$root" -B "$dir" -DKRN_SANITIZE=thread "${sanitizer_build[@]}" >/dev/null
mapfile -t targets < <(test_targets "$dir")
cmake --build "$dir" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(processors)}" --target "${targets[@]}"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
ctest --test-dir "$dir/tests" --output-on-failure -j"$(processors)" --timeout 600
