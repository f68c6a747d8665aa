#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over project .cpp files and fails on any finding:
#   lint.sh                  every project .cpp
#   lint.sh --since COMMIT   the .cpp files changed since COMMIT (committed or not, and new ones) and
#                            those including a header changed since then
#   lint.sh FILE...          the files given
# Findings in the project's own headers count, found through the .cpp files that include them. The
# compile commands come from build-lint, configured (never built) with clang. KRN_LINT_JOBS sets how
# many files are checked at once (default: every core). Not part of CI: the whole tree takes about 45
# minutes of CPU.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib/processors.sh"
dir=${KRN_LINT_BUILD:-$root/build-lint}
jobs=${KRN_LINT_JOBS:-$(processors)}

usage() {
  echo "usage: lint.sh [--since COMMIT | FILE...]" >&2
  exit 2
}

files=()
if [ "${1:-}" = "-h" ] || [ "${1:-}" = "--help" ]; then
  sed -n '2,/^set /p' "$0" | sed -e '$d' -e 's/^# \{0,1\}//'
  exit 0
elif (($# == 0)); then
  mapfile -t files < <(git -C "$root" ls-files --cached --others --exclude-standard -- '*.cpp' | sed "s|^|$root/|")
elif [ "$1" = "--since" ]; then
  (($# == 2)) || usage
  git -C "$root" rev-parse --verify --quiet "$2^{commit}" >/dev/null || { echo "lint: no commit '$2'" >&2; exit 2; }
  since=$2
  changed() {
    git -C "$root" diff --name-only --diff-filter=d "$since" -- "$1"
    git -C "$root" ls-files --others --exclude-standard -- "$1"
  }
  mapfile -t files < <({
    changed '*.cpp'
    # A changed header is checked through the .cpp files that include it (found by its file name).
    changed '*.h' | while read -r header; do
      name=$(basename "$header")
      git -C "$root" grep -l -F -e "/$name\"" -e "\"$name\"" -- '*.cpp' || true
    done
  } | sort -u | sed "s|^|$root/|")
else
  [[ "$1" == -* ]] && usage
  for file in "$@"; do
    [ -f "$file" ] || { echo "lint: no file '$file'" >&2; exit 2; }
    files+=("$(realpath "$file")")
  done
fi
if ((${#files[@]} == 0)); then
  echo "lint: no .cpp file to check"
  exit 0
fi

"$root/scripts/setup.sh" clang-tidy
tidy=$(command -v clang-tidy-14 || command -v clang-tidy)
# clang, so that the compile commands are the ones clang-tidy parses as the compiler would; the fuzz
# option adds the libFuzzer harness to them; each test file gets a command of its own, not its batch's.
CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DKRN_FUZZ=ON -DKRN_UNITY_TESTS=OFF >/dev/null

# A file no target compiles has no compile command to be checked with.
mapfile -t known < <(python3 -c 'import json, sys
print("\n".join(sorted({e["file"] for e in json.load(open(sys.argv[1]))})))' "$dir/compile_commands.json")
unknown=$(comm -23 <(printf '%s\n' "${files[@]}" | sort -u) <(printf '%s\n' "${known[@]}"))
if [ -n "$unknown" ]; then
  echo "lint: not compiled by any target (headers are checked through the .cpp files that include them):" >&2
  echo "$unknown" | sed 's/^/  /' >&2
  exit 2
fi

# The project's own headers: the top folders that hold its sources, never the build folders.
headers="^$root/($(git -C "$root" ls-files -- '*.h' | cut -d/ -f1 | sort -u | paste -sd'|'))/"

echo "lint: ${#files[@]} files, $jobs at a time"
log="$dir/lint.log"
status=0
if command -v run-clang-tidy-14 >/dev/null; then
  patterns=()
  for file in "${files[@]}"; do patterns+=("^$(printf '%s' "$file" | sed 's/[][\.*^$+?(){}|]/\\&/g')\$"); done
  run-clang-tidy-14 -clang-tidy-binary "$tidy" -p "$dir" -j "$jobs" -quiet -header-filter "$headers" \
    "${patterns[@]}" >"$log" 2>&1 || status=$?
else
  # Each file's output is written in one piece, so that parallel runs do not interleave.
  printf '%s\0' "${files[@]}" | xargs -0 -n 1 -P "$jobs" sh -c \
    'out=$("$0" -p "$1" --quiet -header-filter "$2" "$3" 2>&1); rc=$?; printf "%s\n" "$out"; exit $rc' \
    "$tidy" "$dir" "$headers" >"$log" 2>&1 || status=$?
fi

# Each finding once (a header's is reported by every file including it), without colour, without the
# clang-tidy command lines and counts.
sed 's/\x1b\[[0-9;]*m//g' "$log" | awk -v tidy="$tidy" '
  index($0, tidy " ") == 1 || / warnings? generated\.$/ || / warnings? treated as errors?$/ { next }
  /^[^ ].*:[0-9]+:[0-9]+: (warning|error): / { skip = ($0 in seen); seen[$0] = 1; if (!skip) ++findings }
  !skip { print }
  END { exit findings > 0 }' || status=1
if ((status)); then
  echo "lint: FAILED (the whole output is in $log)"
  exit 1
fi
echo "lint: ${#files[@]} files without a finding"
