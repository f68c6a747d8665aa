#!/usr/bin/env bash
# Configures and builds into a build directory: build.sh [-jN] [dir] [extra cmake args...]
# The parallel jobs: -jN (or -j N), else CMAKE_BUILD_PARALLEL_LEVEL, else the number of processors the
# process may use (fewer than the machine's under a cpuset or taskset; see lib/processors.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib/processors.sh"
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-}
args=()
while (($#)); do
  case $1 in
    -j) jobs=${2:?-j needs a number}; shift 2 ;;
    -j*) jobs=${1#-j}; shift ;;
    *) args+=("$1"); shift ;;
  esac
done
set -- "${args[@]+"${args[@]}"}"
if [[ -n $jobs && ! $jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "build.sh: the parallel jobs must be a number, not '$jobs'" >&2
  exit 2
fi
dir=${1:-$root/build}
shift || true
"$root/scripts/setup.sh"
cmake -S "$root" -B "$dir" "$@" >/dev/null
cmake --build "$dir" -j"${jobs:-$(processors)}"
