#!/usr/bin/env bash
# Formats every tracked C++ source with the tree's .clang-format: format.sh
# With --check it changes nothing and fails, naming each file, when one is not formatted (CI runs it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/setup.sh" clang-format
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
  report=$(mktemp)
  trap 'rm -f "$report"' EXIT
  if ! clang-format --dry-run -Werror "${files[@]}" 2>"$report"; then
    grep "error:" "$report" | cut -d: -f1 | sort -u | sed 's/^/format: not formatted: /'
    echo "format: run scripts/format.sh to format them"
    exit 1
  fi
  echo "format: ${#files[@]} files formatted"
else
  clang-format -i "${files[@]}"
fi
