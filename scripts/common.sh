# Shared by scripts/run.sh and scripts/test.sh: package installation and timed stages.

ORVALENT_PACKAGES=(
    cmake ninja-build g++ pkg-config ccache git python3 clang-format
    juce-modules-source juce-modules-source-data
    libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev libgl-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev libebur128-dev libbs2b-dev
    libcurl4-openssl-dev libssl-dev libwebkit2gtk-4.0-dev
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

# Runs a command as a named stage and prints how long it took.
stage() {
    local name="$1"
    shift
    local start
    start=$(date +%s)
    echo "==> ${name}"
    "$@"
    local status=$?
    echo "==> ${name}: $(( $(date +%s) - start )) s"
    return $status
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
