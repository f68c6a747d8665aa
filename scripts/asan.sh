#!/usr/bin/env bash
# Builds every test program with clang, AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan and runs them all through ctest: asan.sh [dir] [extra cmake args...]
# Clang beside the plain GCC build: its warnings are errors too, and any sanitizer report fails a test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib/processors.sh"
dir=${1:-$root/build-asan}
shift || true
source "$root/scripts/lib/test_targets.sh"
source "$root/scripts/lib/sanitizer_build.sh"

"$root/scripts/setup.sh"
CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -DKRN_SANITIZE=address "${sanitizer_build[@]}" "$@" >/dev/null
mapfile -t targets < <(test_targets "$dir")
cmake --build "$dir" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(processors)}" --target "${targets[@]}"
export ASAN_OPTIONS="detect_stack_use_after_return=1 ${ASAN_OPTIONS:-}"
ctest --test-dir "$dir/tests" --output-on-failure -j"$(processors)" --timeout 600
