#!/usr/bin/env bash
# Runs a command with DISPLAY set to an X server of its own: Xvfb with a
# 1024x1024x24 screen at 75 dpi, stopped when the command ends.
# Usage: scripts/with-xvfb.sh COMMAND [ARGS...]
#
# -displayfd: the server takes the first free display number itself and tells
# it once it accepts clients, so two runs started together on one machine
# never pick the same number (xvfb-run -a can).
# -noreset: without it the server resets whenever its last client goes and
# refuses connections meanwhile; with tests coming and going that happens
# all the time, and a test starting then fails with "Can't open display".
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARGS...]" >&2; exit 2; }

numberFile="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1024x1024x24 -dpi 75 -nolisten tcp -noreset \
  3>"$numberFile" >/dev/null 2>"$numberFile.log" &
server=$!
cleanup() {
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  rm -f "$numberFile" "$numberFile.log"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

for _ in $(seq 600); do
  grep -q '^[0-9][0-9]*$' "$numberFile" && break
  if ! kill -0 "$server" 2>/dev/null; then
    echo "with-xvfb: Xvfb did not start:" >&2
    cat "$numberFile.log" >&2
    exit 1
  fi
  sleep 0.1
done
if ! grep -q '^[0-9][0-9]*$' "$numberFile"; then
  echo "with-xvfb: Xvfb gave no display number within 60 s" >&2
  exit 1
fi

export DISPLAY=":$(head -n 1 "$numberFile")"
unset XAUTHORITY  # no cookie: the server has no authorisation of its own
status=0
"$@" || status=$?
exit "$status"
