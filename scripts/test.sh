#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test under Xvfb,
# then once more under the sanitizers with the fuzz targets
# (scripts/test-sanitized.sh).
# Usage: scripts/test.sh [extra ctest arguments]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
build="${MT_BUILD_DIR:-$root/build}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMT_WERROR=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
cd "$build"
# One X server for the whole run: a 1024x1024x24 screen at 75 dpi (the
# end-to-end tests start one of their own each).
# Every test must run: a skipped test fails the command (this script provides
# the display, the data and the tools every test needs).
log="$build/ctest-last.log"
status=0
bash "$root/scripts/with-xvfb.sh" \
  ctest --output-on-failure -j "$(nproc)" --timeout 600 "$@" 2>&1 | tee "$log" || status=$?
if grep -q -E '\*\*\*Skipped|\(Skipped\)|\[  SKIPPED \]' "$log"; then
  echo "test.sh: some tests were skipped; every test must run:" >&2
  grep -E '\*\*\*Skipped|\(Skipped\)' "$log" >&2 || true
  exit 1
fi
[ "$status" -eq 0 ] || exit "$status"
# Second stage: the suite once more under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the fuzz targets briefly on their seeds.
bash "$root/scripts/test-sanitized.sh" "$@"
