#!/usr/bin/env bash
# The program at rest: processor time it takes over 30 s with nothing to do,
# on the demo mission and on the demo with a 3 M-facet comet, as a share of
# one core (goal: under 2 %), read from the process's own counters
# (/proc/PID/stat, user + system). Then the Set time and start-up figures of
# bench_set_time on the same two missions. Each run prints the load average
# beside its figures (the machine may be shared).
#
# Usage: bench/rest_cpu.sh [BUILD_DIR] [SECONDS]   (default build/, 30 s)
# Needs Xvfb; the 3 M-facet shape comes from bench_shape_scaling's folder
# ($MT_BENCH_DIR, default /tmp/mt_bench_shapes), generated when missing.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
seconds="${2:-30}"
work="$(mktemp -d /tmp/mt_rest_cpu.XXXXXX)"
trap 'rm -rf "$work"' EXIT
shapes="${MT_BENCH_DIR:-/tmp/mt_bench_shapes}"

# The demo, and a copy of its package whose comet is the 3 M-facet sphere.
"$build/tools/make_demo" "$work" >/dev/null
if [ ! -s "$shapes/sphere_3M.shb" ]; then
  "$build/bench/bench_shape_scaling" >/dev/null
fi
ln -s "$shapes/sphere_3M.shb" "$work/missions/Demo_Comet/shapes/sphere_3M.shb"
sed 's|missions/Demo_Comet/shapes/demo_comet.obj|missions/Demo_Comet/shapes/sphere_3M.shb|' \
  "$work/missions/Demo_Comet/Demo_Comet.json" > "$work/missions/Demo_Comet/Demo_3M.json"
mkdir -p "$work/screenshots"

ticks="$(getconf CLK_TCK)"
cpuTicks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# Starts the program on a mission, waits until it has settled (its processor
# time grows by less than 1 % of a core over 2 s, at most 2 minutes), then
# measures over $seconds.
atRest() {
  local mission="$1"
  printf '{\n    "mission": "%s"\n}\n' "$mission" > "$work/morlaTessixConfig.json"
  (cd "$work" && exec "$build/morlaTessix" >"$work/trace.txt" 2>&1) &
  local pid=$!
  local before after
  before="$(cpuTicks "$pid")"
  for _ in $(seq 60); do
    sleep 2
    after="$(cpuTicks "$pid")"
    [ $((after - before)) -le $((ticks * 2 / 100)) ] && break
    before="$after"
  done
  local load
  load="$(cut -d' ' -f1-3 /proc/loadavg)"
  before="$(cpuTicks "$pid")"
  sleep "$seconds"
  after="$(cpuTicks "$pid")"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  awk -v d=$((after - before)) -v t="$ticks" -v s="$seconds" -v m="$mission" -v l="$load" \
    'BEGIN { printf "%s at rest: %.2f %% of one core over %d s (goal: under 2 %%; load average %s)\n", m, 100 * d / t / s, s, l }'
}

run() {
  atRest missions/Demo_Comet/Demo_Comet.json
  atRest missions/Demo_Comet/Demo_3M.json
  cd "$work"
  "$build/bench/bench_set_time" missions/Demo_Comet/Demo_Comet.json \
    2031-06-14T04:00:00 2031-06-14T05:00:00 0.1
  "$build/bench/bench_set_time" missions/Demo_Comet/Demo_3M.json \
    2031-06-14T04:00:00 2031-06-14T05:00:00 1.0
}

if [ -n "${DISPLAY:-}" ]; then
  run
else
  export -f run atRest cpuTicks
  export work build seconds ticks
  bash "$root/scripts/with-xvfb.sh" bash -c run
fi
