#!/usr/bin/env bash
# The second stage of scripts/test.sh: the project built with clang under
# AddressSanitizer and UndefinedBehaviorSanitizer, every fuzz target of
# tests/fuzz run briefly on its seeds, then the whole test suite once more
# with leak detection. Any sanitizer report fails the stage, in a test or in a
# program a test starts (each report is written to <build>/sanitizer-logs).
# Leaks are suppressed only inside the system's libraries
# (tests/sanitizers/lsan.supp).
# Usage: scripts/test-sanitized.sh [extra ctest arguments]
# (build folder: MT_SAN_BUILD_DIR, default build-san; fuzzing time per
# target: MT_FUZZ_SECONDS, default 10; the end-to-end tests' waits are
# stretched by MT_TEST_WAIT_FACTOR, default 3)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
build="${MT_SAN_BUILD_DIR:-$root/build-san}"
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMT_SANITIZE=ON -DMT_BUILD_FUZZ=ON -DMT_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

fuzzStatus=0
MT_SAN_BUILD_DIR="$build" bash scripts/fuzz.sh "${MT_FUZZ_SECONDS:-10}" || fuzzStatus=$?

logs="$build/sanitizer-logs"
rm -rf "$logs"
mkdir -p "$logs"
# intercept_tls_get_addr=0: LeakSanitizer's tracer, which stops every thread
# at a program's exit, then reads no thread-local storage through clang 14's
# __tls_get_addr interception, where it crashed now and then on the GL
# driver's threads.
export ASAN_OPTIONS="detect_leaks=1:log_path=$logs/asan:strict_string_checks=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$logs/ubsan"
# The sanitized program runs several times slower: the end-to-end tests wait
# that much longer for what they wait for (tests/support/process.h).
export MT_TEST_WAIT_FACTOR="${MT_TEST_WAIT_FACTOR:-3}"
cd "$build"
log="$build/ctest-last.log"
status=0
bash "$root/scripts/with-xvfb.sh" \
  ctest --output-on-failure -j "$(nproc)" --timeout 900 "$@" 2>&1 | tee "$log" || status=$?

if grep -q -E '\*\*\*Skipped|\(Skipped\)|\[  SKIPPED \]' "$log"; then
  echo "test-sanitized.sh: some tests were skipped; every test must run" >&2
  status=1
fi
if compgen -G "$logs/*" >/dev/null; then
  echo "test-sanitized.sh: sanitizer reports:" >&2
  for f in "$logs"/*; do
    echo "---- $f" >&2
    head -60 "$f" >&2
  done
  status=1
fi
if [ "$fuzzStatus" -ne 0 ]; then
  echo "test-sanitized.sh: a fuzz target found a fault (see its log above)" >&2
  status=1
fi
exit "$status"
