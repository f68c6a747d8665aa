#!/usr/bin/env bash
# Builds everything and runs the main job: dtmframe demo on the simulated bus.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" "$root/build"
exec "$root/build/frame/dtmframe" demo "$@"
