#!/usr/bin/env bash
# Builds (when needed) and starts the standalone program. It opens the computer's default audio
# device (ALSA, or JACK when a JACK server runs and was chosen in the program's settings); on a
# machine without any audio device it still opens, with no device.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"

if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
ninja -C "$build" OrvalentCrossfeed2_Standalone

exec "$build/plugin/OrvalentCrossfeed2_artefacts/Release/Standalone/Orvalent Crossfeed 2" "$@"
