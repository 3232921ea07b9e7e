#!/usr/bin/env bash
# Installs what is missing, builds, prepares a ready working directory ./run and
# starts the program there. Safe to run again: the demo mission is rewritten,
# a configuration file already in ./run is kept.
#
# Usage: scripts/run.sh [program arguments, e.g. debug]
# MT_BUILD_DIR and MT_RUN_DIR choose the build tree and the working directory.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
build="${MT_BUILD_DIR:-$root/build}"
run="${MT_RUN_DIR:-$root/run}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target morlaTessix make_shape

# The demo mission: a generated two-lobed shape and no SPICE kernels (the
# program loads it without a kernel; set a time once real kernels are there).
demo="$run/missions/Demo"
mkdir -p "$demo" "$run/screenshots"
"$build/tools/make_shape" "$demo/demo_nucleus.obj" >/dev/null
cat > "$demo/Demo.json" <<'JSON'
{
    "mission": "Demo (generated shape, no kernels)",
    "objects": [
        {
            "shape": "missions/Demo/demo_nucleus.obj",
            "SPICE_name": "DEMO_NUCLEUS",
            "SPICE_fixedFrame": "DEMO_NUCLEUS_FIXED"
        }
    ],
    "spacecraft": {
        "SPICE_spacecraftName": "DEMO_SPACECRAFT",
        "SPICE_spacecraftFrame": "DEMO_SPACECRAFT_FRAME",
        "SPICE_metaKernel": "missions/Demo/kernels/demo.tm",
        "instruments": [
            {
                "SPICE_name": "DEMO_CAMERA",
                "displayName": "Demo camera",
                "imWidth": 1024,
                "imHeight": 1024,
                "IFOV": 0.0001,
                "camBoresight": [0, 0, 1],
                "camUp": [0, 1, 0],
                "camRight": [1, 0, 0]
            }
        ]
    },
    "defaultTime": "2016-01-01T00:00:00",
    "defaultMovieStartTime": "2016-01-01T00:00:00",
    "defaultMovieEndTime": "2016-01-02T00:00:00",
    "defaultMovieStep": 3600
}
JSON

# The user manual that "Help/User manual" opens from the working directory.
if cmake --build "$build" --target user_manual >/dev/null 2>&1 && [ -f "$build/morlaTessix_UserManual.pdf" ]; then
  cp "$build/morlaTessix_UserManual.pdf" "$run/"
else
  echo "run.sh: the user manual could not be built (groff is missing)" >&2
fi

config="$run/morlaTessixConfig.json"
if [ ! -e "$config" ]; then
  printf '{\n    "_comments": "configuration file for morlaTessix, do not edit",\n    "mission": "missions/Demo/Demo.json"\n}\n' > "$config"
fi

if [ -z "${DISPLAY:-}" ]; then
  echo "run.sh: $run is ready, but there is no display (DISPLAY is not set) to show the window." >&2
  echo "run.sh: start it from a desktop session, or: cd $run && xvfb-run -a $build/morlaTessix" >&2
  exit 1
fi
cd "$run"
exec "$build/morlaTessix" "$@"
