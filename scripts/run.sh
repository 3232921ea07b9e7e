#!/usr/bin/env bash
# Installs what is missing, builds, prepares a ready working directory ./run and
# starts the program there on the demo mission. Safe to run again: the demo
# is written when missing, a configuration file naming another existing
# mission package is kept.
#
# Usage: scripts/run.sh [program arguments, e.g. debug]
# MT_BUILD_DIR and MT_RUN_DIR choose the build tree and the working directory.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
build="${MT_BUILD_DIR:-$root/build}"
run="${MT_RUN_DIR:-$root/run}"
# An existing build tree keeps its own configuration (build type, options).
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target morlaTessix make_demo

# The demo mission (tools/make_demo): a made-up comet with a moonlet, a probe
# with two cameras, SPICE kernels, images, user data and a sequence. Written
# when missing, or again when the generator is newer than it.
demo="missions/Demo_Comet/Demo_Comet.json"
mkdir -p "$run/screenshots"
if [ ! -f "$run/$demo" ] || [ "$build/tools/make_demo" -nt "$run/$demo" ]; then
  "$build/tools/make_demo" "$run"
fi

# The user manual that "Help/User manual" opens from the working directory.
if cmake --build "$build" --target user_manual >/dev/null 2>&1 && [ -f "$build/morlaTessix_UserManual.pdf" ]; then
  cp "$build/morlaTessix_UserManual.pdf" "$run/"
else
  echo "run.sh: the user manual could not be built (groff is missing)" >&2
fi

# The configuration file names the demo, unless it names another mission
# package that exists (the user's own choice is kept).
config="$run/morlaTessixConfig.json"
named=""
if [ -f "$config" ]; then
  named="$(sed -n 's/.*"mission"[[:space:]]*:[[:space:]]*"\([^"]*\)".*/\1/p' "$config" | head -n 1)"
fi
if [ -z "$named" ] || [ ! -f "$run/$named" ]; then
  printf '{\n    "_comments": "configuration file for morlaTessix, do not edit",\n    "mission": "%s"\n}\n' "$demo" > "$config"
fi

if [ -z "${DISPLAY:-}" ]; then
  echo "run.sh: $run is ready, but there is no display (DISPLAY is not set) to show the window." >&2
  echo "run.sh: start it from a desktop session, or: cd $run && xvfb-run -a $build/morlaTessix" >&2
  exit 1
fi
cd "$run"
exec "$build/morlaTessix" "$@"
