#!/usr/bin/env bash
# Time from start to the first paint of the standalone program's window, on a virtual desktop.
#
#   scripts/standalone-first-paint.sh PROGRAM [RUNS]
#
# Starts Xvfb with the openbox window manager and runs PROGRAM RUNS times (default 5) with a fresh HOME, no audio
# device and ORVALENT_REPORT_FIRST_PAINT=1, which makes it print the time from its start to the first paint of its
# window and quit. Prints each run, the median and its share of the 1 s budget. Needs xvfb and openbox.
set -euo pipefail
program="${1:-}"
runs="${2:-5}"
if [[ -z "$program" || ! -x "$program" ]]; then
    echo "usage: $0 PROGRAM [RUNS]  (PROGRAM: the built standalone executable)" >&2
    exit 2
fi
for tool in Xvfb openbox; do
    command -v "$tool" > /dev/null || { echo "standalone-first-paint: missing $tool" >&2; exit 2; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/orvalent-first-paint-XXXXXX")"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2> /dev/null || true
        wait "$pid" 2> /dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$work/display" > "$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$work/display")"
openbox > "$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1

export ORVALENT_ONLINE_CHECKS_OFF=1 ORVALENT_REPORT_FIRST_PAINT=1
times=()
for run in $(seq "$runs"); do
    home="$work/home-$run"
    mkdir -p "$home"
    line="$(HOME="$home" timeout 60 "$program" 2> /dev/null | grep -m 1 "^first paint:" || true)"
    [[ -n "$line" ]] || { echo "standalone-first-paint: run $run printed no first paint" >&2; exit 1; }
    echo "run $run: $line"
    times+=("$(sed -E 's/^first paint: ([0-9]+) ms.*/\1/' <<< "$line")")
done
median="$(printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')"
echo "median: ${median} ms, share_of_budget (1 s): $(awk -v m="$median" 'BEGIN { printf "%.2f", m / 1000 }')"
