#!/usr/bin/env bash
# Installs what the build needs on a fresh Debian machine, and the extra packages named (a script's
# own tools): setup.sh [package...]. Does nothing when all is there.
set -euo pipefail
packages=(cmake g++ make clang lld libclang-rt-dev libpugixml-dev libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev libutfcpp-dev "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}" >/dev/null
fi
