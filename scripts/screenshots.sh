#!/usr/bin/env bash
# Renews the README's pictures from the running standalone program.
set -euo pipefail

usage() {
    cat <<'EOF'
Usage: scripts/screenshots.sh [--build-dir DIR]

Builds the standalone program (Release, in DIR, default build/) when out of date, runs it the way the
end-to-end check does (JACK dummy server with a test tone, Xvfb, openbox) and writes
  docs/screenshot.png         the window on its default page, audio running
  docs/screenshot-graphs.png  the graphs page with four tiles
Commit both afterwards. Needs the end-to-end check's packages (see scripts/e2e-standalone.sh).
EOF
}

repo="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="$repo/build"
while (( $# > 0 )); do
    case "$1" in
        --help | -h) usage; exit 0 ;;
        --build-dir)
            (( $# >= 2 )) || { echo "screenshots.sh: --build-dir needs a folder" >&2; exit 2; }
            build_dir="$2"
            shift ;;
        *) echo "screenshots.sh: unknown option '$1' (see --help)" >&2; exit 2 ;;
    esac
    shift
done

cd "$repo"
# shellcheck source=scripts/common.sh
source scripts/common.sh
[[ -f "$build_dir/CMakeCache.txt" ]] || stage "configure" configure "$build_dir" -DCMAKE_BUILD_TYPE=Release
stage "build" cmake --build "$build_dir" -j "$(nproc)" --target OrvalentCrossfeed2_Standalone
type="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build_dir/CMakeCache.txt")"
program="$build_dir/plugin/OrvalentCrossfeed2_artefacts/$type/Standalone/Orvalent Crossfeed 2"

pictures="$(mktemp -d "${TMPDIR:-/tmp}/orvalent-screenshots-XXXXXX")"
trap 'rm -rf "$pictures"' EXIT
export ORVALENT_ONLINE_CHECKS_OFF=1
E2E_SCREENSHOTS_ONLY=1 stage "screenshots" scripts/e2e-standalone.sh "$program" "$pictures"

mkdir -p docs
# Without time stamps or other chunks, so that an unchanged picture gives an unchanged file.
for pair in "standalone-window.png:docs/screenshot.png" "graphs-page.png:docs/screenshot-graphs.png"; do
    convert "$pictures/${pair%%:*}" -strip -define png:compression-level=9 "${pair#*:}"
    echo "screenshots.sh: wrote ${pair#*:} ($(identify -format '%wx%h' "${pair#*:}"))"
done
