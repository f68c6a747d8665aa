#!/usr/bin/env bash
# Builds everything and runs the main job.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" "$root/build"
if [ -x "$root/build/frame/dtmframe" ]; then
  exec "$root/build/frame/dtmframe" demo "$@"
fi
echo "Built: the platform libraries and their tests. The dtmframe demo is not built yet; run scripts/test.sh."
