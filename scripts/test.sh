#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test under Xvfb.
# Usage: scripts/test.sh [extra ctest arguments]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
build="${MT_BUILD_DIR:-$root/build}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"
cd "$build"
# One X server for the whole run: a 1024x1024x24 screen at 75 dpi (the
# end-to-end tests start one of their own each).
bash "$root/scripts/with-xvfb.sh" \
  ctest --output-on-failure -j "$(nproc)" --timeout 600 "$@"
