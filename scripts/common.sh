# Shared by scripts/run.sh and scripts/test.sh: package installation and timed stages.

ORVALENT_PACKAGES=(
    cmake ninja-build g++ pkg-config ccache mold git python3 clang-format
    juce-modules-source juce-modules-source-data
    libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxcb1-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev libgl-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev libebur128-dev
    libcurl4-openssl-dev libssl-dev libwebkit2gtk-4.0-dev libspng-dev libkissfft-dev
    xvfb xauth locales
    node-jsdom
)

# What the end-to-end checks drive: a JACK server, a desktop and screenshots for the standalone program,
# headless Ardour 7 as a real VST3 host, and the desktop-entry validator for the install check.
ORVALENT_E2E_PACKAGES=(jackd2 openbox wmctrl xdotool x11-apps imagemagick ardour desktop-file-utils)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs whatever of the given packages is missing; does nothing when all are present.
install_packages() {
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
    done
    if [ "${#missing[@]}" -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

# Runs a command as a named stage and prints how long it took; stage_summary lists them all at the end.
ORVALENT_STAGE_NAMES=()
ORVALENT_STAGE_SECONDS=()
stage() {
    local name="$1"
    shift
    local start status=0
    start=$(date +%s)
    echo "==> ${name}"
    "$@" || status=$?
    local seconds=$(( $(date +%s) - start ))
    ORVALENT_STAGE_NAMES+=("$name")
    ORVALENT_STAGE_SECONDS+=("$seconds")
    echo "==> ${name}: ${seconds} s$([ "$status" -eq 0 ] || echo " (failed, exit ${status})")"
    return $status
}

# Prints every stage's wall time, the total and the longest stage.
stage_summary() {
    local total=0 longest=0 index
    [ "${#ORVALENT_STAGE_NAMES[@]}" -gt 0 ] || return 0
    echo "==> stage times"
    for index in "${!ORVALENT_STAGE_NAMES[@]}"; do
        printf '    %6d s  %s\n' "${ORVALENT_STAGE_SECONDS[$index]}" "${ORVALENT_STAGE_NAMES[$index]}"
        total=$(( total + ORVALENT_STAGE_SECONDS[index] ))
        [ "${ORVALENT_STAGE_SECONDS[$index]}" -le "${ORVALENT_STAGE_SECONDS[$longest]}" ] || longest=$index
    done
    echo "==> total: ${total} s; longest stage: ${ORVALENT_STAGE_NAMES[$longest]} (${ORVALENT_STAGE_SECONDS[$longest]} s)"
}

configure() {
    local dir="$1"
    shift
    cmake -S . -B "$dir" -G Ninja "$@"
}

# Every C++ source of the repository must match .clang-format.
check_format() {
    local files
    files=$(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
    # shellcheck disable=SC2086
    clang-format --dry-run -Werror $files
}
