#!/usr/bin/env bash
# End-to-end check of the standalone program on a real (virtual) desktop and audio device.
#
#   scripts/e2e-standalone.sh PROGRAM [ARTEFACT_DIR]
#
# Starts a JACK server with the dummy driver (48000 Hz, 512 samples), an Xvfb display with the
# openbox window manager, and runs PROGRAM with a fresh HOME whose "audio_device_state.xml" pins
# the device to JACK. It checks that the JACK device runs and carries audio through the processor,
# plays a tone into its inputs (jack_simple_client) and checks that the meter row's input bars show it in the
# screenshot, that the crossfeed panel shows its three response curves, shows the graphs page with four tiles from a seeded "graph_layout.settings" and opens the spectrum
# window from its tile (xdotool), closes the window as a user would (wmctrl), and checks the exit status and the three state
# files; a second start must restore them, and a start without any audio device must still open
# the window. A screenshot of the window goes to ARTEFACT_DIR (default: "e2e-standalone" in the
# build folder that holds PROGRAM); the pictures the README shows (docs/screenshot.png, docs/screenshot-graphs.png)
# must have the fresh pictures' sizes, or the check fails with the command that renews them.
#
# With E2E_SCREENSHOTS_ONLY=1 (scripts/screenshots.sh) it takes the two pictures and stops: the first start with its
# checks up to the preset browser, then the graphs page; no size comparison, no other windows, no restarts.
#
# Installs nothing. Debian packages it needs:
#   jackd2 (jackd, jack_lsp, jack_connect, jack_simple_client), xvfb, xauth, openbox, wmctrl, xdotool,
#   x11-apps (xwd) and imagemagick (convert/import) for the screenshot.
# JACK runs without real-time scheduling and without device reservation, so it works as root
# and inside containers.
set -euo pipefail
screenshots_only="${E2E_SCREENSHOTS_ONLY:-}"
repository="$(cd "$(dirname "$0")/.." && pwd)"
# The program under test reaches no server: its online checks are off.
export ORVALENT_ONLINE_CHECKS_OFF=1

program="${1:-}"
if [[ -z "$program" || ! -x "$program" ]]; then
    echo "usage: $0 PROGRAM [ARTEFACT_DIR]  (PROGRAM: the built standalone executable)" >&2
    exit 2
fi
program="$(cd "$(dirname "$program")" && pwd)/$(basename "$program")"

find_build_dir() {
    local dir
    dir="$(dirname "$program")"
    while [[ "$dir" != "/" ]]; do
        [[ -f "$dir/CMakeCache.txt" ]] && { echo "$dir"; return; }
        dir="$(dirname "$dir")"
    done
    dirname "$program"
}
artefacts="${2:-$(find_build_dir)/e2e-standalone}"
mkdir -p "$artefacts"

missing=()
for tool in jackd jack_lsp jack_connect jack_simple_client Xvfb openbox wmctrl xdotool; do
    command -v "$tool" > /dev/null || missing+=("$tool")
done
if ! command -v import > /dev/null && ! { command -v xwd > /dev/null && command -v convert > /dev/null; }; then
    missing+=("import or xwd+convert")
fi
if (( ${#missing[@]} > 0 )); then
    echo "e2e-standalone: missing tools: ${missing[*]}" >&2
    echo "  install: apt-get install jackd2 xvfb xauth openbox wmctrl xdotool x11-apps imagemagick" >&2
    exit 2
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/orvalent-e2e-XXXXXX")"
pids=()

cleanup() {
    local pid
    for (( i = ${#pids[@]} - 1; i >= 0; i-- )); do
        pid="${pids[$i]}"
        kill "$pid" 2> /dev/null || true
        wait "$pid" 2> /dev/null || true
    done
    [[ -n "${E2E_KEEP:-}" ]] || rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "e2e-standalone: FAILED: $*" >&2
    for log in "$work"/*.log; do
        [[ -f "$log" ]] || continue
        echo "---- $(basename "$log")" >&2
        tail -n 40 "$log" >&2
    done
    exit 1
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
    local limit="$1"
    shift
    local end=$(( SECONDS + limit ))
    until "$@"; do
        (( SECONDS < end )) || return 1
        sleep 0.2
    done
}

#---------------------------------------------------------------------------------------------------
# Display and window manager
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$work/display" > "$work/xvfb.log" 2>&1 &
pids+=($!)
wait_for 20 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"

openbox > "$work/openbox.log" 2>&1 &
pids+=($!)
wait_for 20 wmctrl -m > /dev/null 2>&1 || fail "openbox did not start"

# JACK server with the dummy driver; its own name, so nothing else on the machine is touched
export JACK_DEFAULT_SERVER="orvalent-e2e-$$"
export JACK_NO_START_SERVER=1
export JACK_NO_AUDIO_RESERVATION=1
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 > "$work/jackd.log" 2>&1 &
jackd_pid=$!
pids+=($jackd_pid)
wait_for 20 jack_lsp > /dev/null 2>&1 || fail "the JACK server did not start"

#---------------------------------------------------------------------------------------------------
home="$work/home"
state="$home/.config/Orvalent/product/RIDAROVIR_A2/state"
mkdir -p "$state"
# JUCE lists ALSA first and would take it on a machine with a sound card: pin the device to JACK.
printf '%s\r\n%s\r\n' '<?xml version="1.0" encoding="UTF-8"?>' \
    '<DEVICESETUP deviceType="JACK" audioInputDeviceName="system" audioOutputDeviceName="system" shouldMuteInput="0"/>' \
    > "$state/audio_device_state.xml"

app_pid=""
app_window=""

start_program() {
    local log="$1"
    HOME="$home" "$program" > "$work/$log" 2>&1 &
    app_pid=$!
    pids+=($app_pid)
    # The window's first native peer (128 x 128) is replaced while it is set up (native title bar, size):
    # take the window only once it has its real size.
    find_window() {
        app_window="$(wmctrl -lpG | awk -v pid="$app_pid" '$3 == pid && $6 > 200 { print $1; exit }')"
        [[ -n "$app_window" ]]
    }
    wait_for 60 find_window || fail "no window of the program appeared ($log)"
    sleep 1 # as a user would, close it only once it is up
}

# A second top-level window of the program (its windows carry no title that wmctrl shows).
other_window=""
find_other_window() {
    other_window="$(wmctrl -lp | awk -v pid="$app_pid" -v main="$app_window" '$3 == pid && $1 != main { print $1; exit }')"
    [[ -n "$other_window" ]]
}

jack_client_runs() {
    jack_lsp -c 2> /dev/null | grep -q '^Orvalent Crossfeed 2:out_1$'
}

close_program() {
    local log="$1"
    # A close request that reaches the program while it is still busy starting can sit in
    # Xlib's queue until the next X event; like a user, click close again after a while.
    local attempt
    for attempt in 1 2 3; do
        wmctrl -i -c "$app_window" 2> /dev/null || true
        wait_for 10 eval '! kill -0 "$app_pid" 2> /dev/null' && break
    done
    kill -0 "$app_pid" 2> /dev/null && fail "the program did not quit after its window was closed ($log)"
    local status=0
    wait "$app_pid" || status=$?
    (( status == 0 )) || fail "the program exited with status $status ($log)"
}

processed_blocks() {
    sed -n 's/^Orvalent Crossfeed 2: \([0-9]*\) audio blocks processed$/\1/p' "$work/$1" | tail -n 1
}

#---------------------------------------------------------------------------------------------------
echo "e2e-standalone: first start on JACK"
start_program run1.log
wait_for 30 jack_client_runs || fail "the program's JACK ports did not appear"
jack_lsp -c | grep -A1 '^Orvalent Crossfeed 2:out_1$' | grep -q 'system:playback_1' \
    || fail "the program's output is not connected to the JACK device"
grep -q 'JACK device "system" at 48000 Hz, 512 samples' "$work/run1.log" || fail "the program did not report the JACK device"

# A tone into the program's inputs (jack_simple_client plays a sine on its two outputs), so that the meters move.
jack_simple_client e2e-tone > "$work/tone.log" 2>&1 &
pids+=($!)
tone_ports_up() {
    jack_lsp 2> /dev/null | grep -q '^e2e-tone:output2$'
}
wait_for 20 tone_ports_up || fail "the tone's JACK client did not start"
for channel in 1 2; do
    jack_connect "e2e-tone:output$channel" "Orvalent Crossfeed 2:in_$channel" \
        || fail "the tone could not be connected to the program's input $channel"
done

# The pointer rests off the window, as in a picture of the program: no hover, no tooltip.
xdotool mousemove 1270 1010
sleep 3 # let audio run through the processor

# A new user gets the editor at its default 960 x 780 (the screen is larger than that plus 40 pixels).
geometry="$(wmctrl -lG | awk -v id="$app_window" '$1 == id { print $5 "x" $6; exit }')"
echo "e2e-standalone: window client geometry $geometry"
[[ "$geometry" == "960x780" ]] || fail "the window's client area is $geometry, not 960x780"

# Writes a screenshot of the program's window to $1.
screenshot() {
    if command -v import > /dev/null; then
        # import falls back to asking for a click when the window is gone: never wait for one.
        timeout 30 import -window "$app_window" "$1" || fail "the screenshot failed"
    else
        xwd -silent -id "$app_window" | convert xwd:- "$1"
    fi
    [[ -s "$1" ]] || fail "no screenshot"
}
screenshot "$artefacts/standalone-window.png"

# The README's pictures must show the current layout: a size change means they are stale.
compare_with_committed() {
    local fresh="$1" committed="$repository/$2" fresh_size committed_size
    [[ -f "$committed" ]] || fail "$2 is missing: run scripts/screenshots.sh and commit docs/"
    fresh_size="$(identify -format '%wx%h' "$fresh")"
    committed_size="$(identify -format '%wx%h' "$committed")"
    echo "e2e-standalone: $2 is $committed_size, the fresh picture $fresh_size"
    [[ "$fresh_size" == "$committed_size" ]] \
        || fail "$2 is $committed_size but the window now is $fresh_size: run scripts/screenshots.sh and commit docs/"
}
[[ -n "$screenshots_only" ]] || compare_with_committed "$artefacts/standalone-window.png" docs/screenshot.png

# The meter row's input bars carry the tone: their area is far brighter than the same strip of the gain-reduction
# section, which shows no bar (the processor reduces no gain by default).
strip_brightness() {
    convert "$artefacts/standalone-window.png" -crop "$1" +repage -colorspace gray -format '%[fx:int(1000*mean)]' info:
}
# The meter row sits right of the 190-pixel navigation column and above the 40-pixel bottom bar.
bars="$(strip_brightness 150x8+256+684)"
reference="$(strip_brightness 150x8+790+684)"
echo "e2e-standalone: input bar strip brightness $bars, reference $reference (of 1000)"
(( bars > 2 * reference + 60 )) || fail "the meter row's input bars do not show the tone"

# The navigation rail (x 4 to 184 below the top bar) shows its two cards and the row of three tiles, and the
# bottom bar its MENU, language and blackout buttons: their white titles and symbols stand out, while the bare
# rail below the tiles has none (the background never gets that light).
white_share() {
    convert "$artefacts/standalone-window.png" -crop "$1" +repage -colorspace gray -threshold 75% \
        -format '%[fx:int(1000*mean)]' info:
}
for area in "160x40+14+58:crossfeed card" "160x40+14+117:graphs card" "160x50+14+184:tiles" \
    "180x20+10+750:bottom bar buttons"; do
    value="$(white_share "${area%%:*}")"
    echo "e2e-standalone: ${area#*:} white share $value (of 1000)"
    (( value >= 5 )) || fail "the ${area#*:} do not show"
done
rail_empty="$(white_share 160x60+14+400)"
(( rail_empty <= 2 )) || fail "the rail below the tiles is not empty (white share $rail_empty)"
convert "$artefacts/standalone-window.png" -crop 190x696+0+40 +repage "$artefacts/standalone-rail.png" \
    || fail "the rail could not be cut out of the screenshot"

# The crossfeed panel fills the main area at start (x 190, y 44), its three response graphs stacked at its right,
# 441 x 155 from x 505 and y 71, 256 and 441: each shows its curve in its own colour of the default theme.
curve_share() {
    convert "$artefacts/standalone-window.png" -crop "$1" +repage -alpha off -fuzz 20% -fill '#00ff00' -opaque "$2" \
        -fill black +opaque '#00ff00' -format '%[fx:int(1000*mean.g)]' info:
}
for graph in "441x150+505+71:#5518ff:combined response" "441x150+505+256:#ff00f4:high path" \
    "441x150+505+441:#d00ff2:lowpass crossfeed"; do
    crop="${graph%%:*}"
    rest="${graph#*:}"
    value="$(curve_share "$crop" "${rest%%:*}")"
    echo "e2e-standalone: crossfeed graph ${rest#*:} curve share $value (of 1000)"
    (( value >= 3 )) || fail "the crossfeed panel's ${rest#*:} graph shows no curve"
done
convert "$artefacts/standalone-window.png" -crop 766x604+190+44 +repage "$artefacts/standalone-crossfeed.png" \
    || fail "the crossfeed panel could not be cut out of the screenshot"

if [[ -z "$screenshots_only" ]]; then
# A click on the top bar's preset pill (its name, right of the category chevron) slides the library drawer
# down with the preset browser; 300 ms later it covers the content below the top bar.
xdotool mousemove --window "$app_window" 400 20 click 1
xdotool mousemove --window "$app_window" 600 600 # off the pill, so that its tooltip does not show
sleep 1.5
screenshot "$artefacts/standalone-preset-browser.png"
changed="$(convert "$artefacts/standalone-window.png" "$artefacts/standalone-preset-browser.png" \
    -crop 800x500+80+150 +repage -compose difference -composite -colorspace gray -format '%[fx:int(1000*mean)]' info:)"
echo "e2e-standalone: the preset pill click changed the content area by $changed (of 1000)"
(( changed > 15 )) || fail "a click on the preset pill did not open the preset browser"
fi

close_program run1.log
blocks="$(processed_blocks run1.log)"
(( ${blocks:-0} >= 100 )) || fail "only ${blocks:-0} audio blocks went through the processor"
echo "e2e-standalone: $blocks audio blocks processed"

for file in plugin_state.bin window_state.xml audio_device_state.xml; do
    [[ -s "$state/$file" ]] || fail "$file was not written"
done
grep -q 'deviceType="JACK"' "$state/audio_device_state.xml" || fail "the device set-up was not saved"
grep -q 'shouldMuteInput="0"' "$state/audio_device_state.xml" || fail "the input-mute switch was not saved"
grep -q 'windowX="' "$state/window_state.xml" || fail "the window position was not saved"
cp "$state/plugin_state.bin" "$work/plugin_state.first"
grep -aq 'ui_editor_main_w="960"' "$state/plugin_state.bin" && grep -aq 'ui_editor_main_h="780"' "$state/plugin_state.bin" \
    || fail "the editor did not open at 960 x 780 (saved: $(grep -ao 'ui_editor_main_[wh]="[0-9]*"' "$state/plugin_state.bin" | tr '\n' ' '))"

#---------------------------------------------------------------------------------------------------
if [[ -z "$screenshots_only" ]]; then
echo "e2e-standalone: second start restores the saved state"
start_program run2.log
grep -q 'restored the processor state' "$work/run2.log" || fail "the processor state was not restored"
wait_for 30 jack_client_runs || fail "the saved JACK device was not opened again"
sleep 1

# MENU in the bottom bar opens the bottom menu (its popup at 5, 475 in the 960 x 780 window); the last row,
# MANUAL (popup row y 228, 30 high), opens the user manual window, whose web view runs in the standalone's
# re-executed child process.
xdotool mousemove --window "$app_window" 45 760 click 1
sleep 1
xdotool mousemove --window "$app_window" 120 718 click 1
wait_for 20 find_other_window || fail "MANUAL in the bottom menu did not open the manual window"
manual_window="$other_window"
sleep 4 # the web view's child process loads the page
timeout 30 import -window "$manual_window" "$artefacts/manual-window.png" || fail "the manual window screenshot failed"
pgrep -f -- "--juce-gtkwebkitfork-child" > /dev/null || fail "the manual's web view runs in no child process"
close_program run2.log
# The chunk's XML text (after the 8-byte header) must come back unchanged, apart from the revision
# markers that the first restore of a state adds.
chunk_text() {
    tail -c +9 "$1" | tr -d '\0' \
        | sed -E 's/ (background_style_slot_revision|forced_state_defaults_revision)="[^"]*"//g'
}
grep -q 'forced_state_defaults_revision=' "$state/plugin_state.bin" \
    || fail "the restore did not upgrade the saved state"
[[ "$(chunk_text "$state/plugin_state.bin")" == "$(chunk_text "$work/plugin_state.first")" ]] \
    || fail "the restored processor state differs from the saved one"
grep -q 'windowX="' "$state/window_state.xml" || fail "the window position was not saved again"
fi

#---------------------------------------------------------------------------------------------------
echo "e2e-standalone: the graphs page from a seeded layout"
# New instances take the last used layout from the shared settings file: four tiles on the graphs page.
python3 - "$state/graph_layout.settings" <<'PYTHON'
import sys
import xml.etree.ElementTree as tree
layout = '<GraphLayout version="1" mode="full" pinned="0" macro="hero-column-bands">\n'
for kind in ("spectrum", "spectrogram", "waveform", "vectorscope"):
    layout += '  <Graph kind="%s" region="hero" userPlaced="0" locked="0" weight="1"/>\n' % kind
layout += "</GraphLayout>\n"
root = tree.Element("PROPERTIES")
tree.SubElement(root, "VALUE", name="graph_layout_full", val=layout)
tree.ElementTree(root).write(sys.argv[1], encoding="UTF-8", xml_declaration=True)
PYTHON
start_program run4.log
wait_for 30 jack_client_runs || fail "the JACK device was not opened for the graphs page"
for channel in 1 2; do
    jack_connect "e2e-tone:output$channel" "Orvalent Crossfeed 2:in_$channel" || true
done
# The program starts on the crossfeed panel: the rail's graphs card shows the graphs page.
xdotool mousemove --window "$app_window" 94 137 click 1
xdotool mousemove 1270 1010 # off the window, so that no tooltip shows
sleep 3 # the tiles' views fill with the tone
screenshot "$artefacts/graphs-page.png"
# The tiles cover the main slot that run 1 showed with the crossfeed panel: the two pictures differ clearly.
difference="$(convert "$artefacts/standalone-window.png" "$artefacts/graphs-page.png" -compose difference -composite \
    -crop 900x560+30+110 +repage -colorspace gray -format '%[fx:int(1000*mean)]' info:)"
echo "e2e-standalone: graphs page differs from the empty page by $difference (of 1000)"
(( difference > 20 )) || fail "the seeded graphs do not show on the graphs page"
if [[ -n "$screenshots_only" ]]; then
    close_program run4.log
    echo "e2e-standalone: screenshots taken ($artefacts/standalone-window.png, $artefacts/graphs-page.png)"
    exit 0
fi
compare_with_committed "$artefacts/graphs-page.png" docs/screenshot-graphs.png

# The spectrum tile's OPEN (where the solver puts it in the default 960 x 780 window when the graphs card opens
# the page: the FFT tile along the bottom, right of the 190-pixel navigation column) opens the spectrum window.
xdotool mousemove --window "$app_window" 885 492 click 1
wait_for 20 find_other_window || fail "the spectrum tile's OPEN did not open the spectrum window"
spectrum_window="$other_window"
sleep 1
timeout 30 import -window "$spectrum_window" "$artefacts/spectrum-window.png" || fail "the spectrum window screenshot failed"
close_program run4.log

#---------------------------------------------------------------------------------------------------
echo "e2e-standalone: a start without any audio device still opens"
kill "$jackd_pid"
wait "$jackd_pid" 2> /dev/null || true
start_program run3.log
close_program run3.log

echo "e2e-standalone: passed (screenshots: $artefacts/standalone-window.png, $artefacts/standalone-preset-browser.png)"
