#!/usr/bin/env bash
# Runs the readers' fuzz targets (tests/fuzz, clang's libFuzzer under
# AddressSanitizer and UndefinedBehaviorSanitizer), each for SECONDS, at most
# three at a time, on its seeds (the files of tests/data it reads, and
# tests/fuzz/seeds/<target>) plus a corpus kept in the build folder.
# Usage: scripts/fuzz.sh SECONDS [TARGET...]   (default: every target)
# The targets are built by scripts/test-sanitized.sh (MT_SAN_BUILD_DIR,
# default build-san). A finding (crash, sanitizer report, leak, input taking
# over 10 s) is saved in <build>/fuzz-findings/<target>/ and fails the script;
# turn each one into a fixture of the reader's tests.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
[ $# -ge 1 ] || { echo "usage: $0 SECONDS [TARGET...]" >&2; exit 2; }
seconds="$1"
shift
build="${MT_SAN_BUILD_DIR:-$root/build-san}"
mkdir -p "$build"
build="$(cd "$build" && pwd)"
bin="$build/tests/fuzz"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(shape_shape shape_ver shape_shb shape_ply shape_obj text_kernel binary_kernel time_text
           mission_package config sequence image gravity_cache user_data console_script)
fi

# Seeds of a target: the matching files of tests/data, and its own folder.
seedFiles() {
  local data="$root/tests/data"
  case "$1" in
    shape_shape) ls "$data"/shapes/*.shape ;;
    shape_obj) ls "$data"/shapes/*.obj ;;
    text_kernel) ls "$data"/kernels/*/*.{tls,tpc,tf,ti,tsc,tm} 2>/dev/null ;;
    binary_kernel) ls "$data"/kernels/*/*.{bsp,bc,bpc} 2>/dev/null ;;
  esac
  if [ -d "$root/tests/fuzz/seeds/$1" ]; then ls -d "$root/tests/fuzz/seeds/$1"/*; fi
}

runOne() {
  local t="$1" exe="$bin/fuzz_$1"
  local seeds="$build/fuzz-seeds/$t" corpus="$build/fuzz-corpus/$t"
  local findings="$build/fuzz-findings/$t" log="$build/fuzz-logs/$t.log"
  [ -x "$exe" ] || { echo "fuzz: $t: $exe is missing (run scripts/test-sanitized.sh)"; return 1; }
  rm -rf "$seeds"
  mkdir -p "$seeds" "$corpus" "$findings" "$(dirname "$log")"
  seedFiles "$t" | while read -r f; do cp "$f" "$seeds/"; done
  local status=0
  ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1" \
  LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=3072 -print_final_stats=1 \
      -artifact_prefix="$findings/" "$corpus" "$seeds" >"$log" 2>&1 || status=$?
  local runs
  runs="$(sed -n 's/^Done \([0-9]*\) runs in \([0-9]*\) second.*/\1 runs in \2 s/p' "$log" | tail -1)"
  if [ "$status" -ne 0 ]; then
    echo "fuzz: $t: FINDING after ${runs:-an unknown number of runs} (exit $status); log: $log"
    grep -m 3 -E "ERROR|SUMMARY|runtime error|Test unit written" "$log" | sed 's/^/fuzz:   /'
    return 1
  fi
  echo "fuzz: $t: ${runs:-no runs} without a finding ($(ls "$corpus" | wc -l) inputs in the corpus)"
}
export -f runOne seedFiles
export root build bin seconds

printf '%s\n' "${targets[@]}" | xargs -P 3 -I{} bash -c 'runOne "$@"' _ {}
