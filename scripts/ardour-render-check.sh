#!/usr/bin/env bash
# Renders through the VST3 in headless Ardour 7 and checks that the crossfeed is audible in the export:
# a stereo track whose Lua generator feeds only the left channel, the plug-in after it at full wet/dry,
# exported to WAV with the "None (Dummy)" back end; the left signal must appear, low-passed, on the right.
#
# Usage: scripts/ardour-render-check.sh BUNDLE
# Exit status: 0 passed, 1 failed, 77 skipped (Ardour is not installed).
set -uo pipefail
# The plug-in under test reaches no server: its online checks are off.
export ORVALENT_ONLINE_CHECKS_OFF=1

readonly skipped=77
readonly plugin_name="Orvalent Crossfeed 2"
readonly ardour_lib=/usr/lib/ardour7
readonly tries=3
readonly seconds_per_try=120

root="$(cd "$(dirname "$0")/.." && pwd)"
bundle="${1:-}"

if [ -z "$bundle" ] || [ ! -d "$bundle" ]; then
    echo "FAILED: no VST3 bundle at '$bundle'"
    exit 1
fi
if ! command -v ardour7-lua > /dev/null || [ ! -x "$ardour_lib/ardour-vst3-scanner" ]; then
    echo "SKIPPED: Ardour 7 is not installed (Debian package 'ardour')"
    exit $skipped
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Ardour reads and writes only below this home: its configuration, its plug-in cache and ~/.vst3.
# Its JACK back end only looks for a server while it lists the back ends; it must not start one.
export JACK_NO_START_SERVER=1
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
mkdir -p "$HOME/.vst3" "$XDG_CONFIG_HOME/ardour7/scripts"
installed="$HOME/.vst3/$(basename "$bundle")"
cp -r "$bundle" "$installed"
# Ardour trusts a plug-in cache only when it is newer than the bundle, at a resolution of one second: date
# the copy a minute back, so that a scan right after a build still counts.
find "$installed" -exec touch -d "@$(( $(date +%s) - 60 ))" {} +
cp "$root/tests/plugin/ardour/left_tone.lua" "$XDG_CONFIG_HOME/ardour7/scripts/"

# Ardour's scanner loads the bundle in a process of its own and writes the cache the session reads.
if ! LD_LIBRARY_PATH="$ardour_lib" "$ardour_lib/ardour-vst3-scanner" -q -f "$installed"; then
    echo "FAILED: Ardour's VST3 scanner could not load the bundle"
    exit 1
fi

# Ardour can crash on its way out; a try counts once it has written its verdict.
for try in $(seq 1 $tries); do
    render_dir="$work/render-$try"
    mkdir -p "$render_dir"
    RENDER_DIR="$render_dir" PLUGIN_NAME="$plugin_name" timeout "$seconds_per_try" \
        ardour7-lua "$root/tests/plugin/ardour/render_check.lua" > "$render_dir/log.txt" 2>&1
    status=$?

    if [ -f "$render_dir/verdict.txt" ]; then
        verdict="$(cat "$render_dir/verdict.txt")"
        grep "^frames" "$render_dir/log.txt"
        echo "try $try: $verdict"
        case "$verdict" in
            PASS*) exit 0 ;;
            *) exit 1 ;;
        esac
    fi

    echo "try $try rendered nothing (exit status $status); the end of its log:"
    grep -v "Ignored format" "$render_dir/log.txt" | tail -n 15
done

echo "FAILED: Ardour rendered nothing in $tries tries"
exit 1
