#!/usr/bin/env bash
# Installs what is missing, builds the release configuration and starts the standalone program.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

stage "install packages" install_packages "${ORVALENT_PACKAGES[@]}"
stage "configure" configure build -DCMAKE_BUILD_TYPE=Release
stage "build" cmake --build build -j "$(nproc)" --target OrvalentCrossfeed2_Standalone OrvalentCrossfeed2_VST3

# Opens the default audio device (ALSA, or JACK when chosen in the settings); on a machine
# without any audio device the program still opens, with no device.
exec "build/plugin/OrvalentCrossfeed2_artefacts/Release/Standalone/Orvalent Crossfeed 2" "$@"
