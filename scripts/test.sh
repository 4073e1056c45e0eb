#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through CTest:
# first the release build, then the same suite with AddressSanitizer and UndefinedBehaviorSanitizer, then the
# threaded layers' programs with ThreadSanitizer.
set -euo pipefail

case "${1:-}" in
    "") ;;
    --help | -h)
        cat <<'EOF'
Usage: scripts/test.sh

Installs the Debian packages the build and the tests need (as root, or through sudo), checks the
sources (include direction, formatting, generated resources), builds Release in build/ and runs every
test through CTest, then the standalone end-to-end check, then the suite again with AddressSanitizer
and UndefinedBehaviorSanitizer (build-sanitize/) and the threaded layers with ThreadSanitizer
(build-tsan/). Idempotent: a second run installs nothing and rebuilds only what changed.
EOF
        exit 0 ;;
    *) echo "test.sh: unknown option '$1' (see --help)" >&2; exit 2 ;;
esac

cd "$(dirname "$0")/.."
source scripts/common.sh
# Every check below reaches no server but the tests' own on 127.0.0.1: the online checks are off.
export ORVALENT_ONLINE_CHECKS_OFF=1

jobs=$(nproc)
trap stage_summary EXIT
stage "install packages" install_packages "${ORVALENT_PACKAGES[@]}" "${ORVALENT_E2E_PACKAGES[@]}"
# Tests whose outside tools (Node with jsdom, ImageMagick) are missing fail here instead of skipping.
export ORVALENT_REQUIRE_TEST_TOOLS=1

stage "layers" python3 scripts/check-layers.py
# Drawing goes through the framework's public API; pixels and intrinsics only in ui/pixels.
stage "drawing" python3 scripts/check-drawing.py
stage "format" check_format
# The committed text resources must be exactly what their sources in resources/locales-src/ give.
stage "generated resources" python3 scripts/generate_resources.py --check

stage "configure" configure build -DCMAKE_BUILD_TYPE=Release
stage "build" cmake --build build -j "$jobs"
stage "test" xvfb-run -a ctest --test-dir build --output-on-failure -j "$jobs"
stage "standalone end to end" scripts/e2e-standalone.sh \
    "build/plugin/OrvalentCrossfeed2_artefacts/Release/Standalone/Orvalent Crossfeed 2" build/e2e-standalone

# A light optimisation level without debug information keeps the instrumented build quick.
stage "configure (sanitizers)" configure build-sanitize -DCMAKE_BUILD_TYPE=Sanitize -DCMAKE_CXX_FLAGS_SANITIZE=-O1 \
    -DCMAKE_C_FLAGS_SANITIZE=-O1 -DORVALENT_SANITIZE=ON -DORVALENT_BUILD_BENCH=OFF
stage "build (sanitizers)" cmake --build build-sanitize -j "$jobs" --target OrvalentAllTests
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:suppressions=$PWD/tests/asan.supp"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The cases this stage leaves to the Release one are listed in tests/asan-skip.txt.
stage "test (sanitizers)" xvfb-run -a ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
# The framework asks gsettings for the dark mode through a forked child; under the address sanitizer that child
# can stop on the allocator's lock before it runs the program, and spins on after its host test has ended.
pkill -f "$PWD/build-sanitize/tests/" 2>/dev/null || true

# The layers whose tests start threads, with ThreadSanitizer: light optimisation, line tables for the reports.
# Cases that start no thread (reference tables, the libebur128 cross-check, long programme runs) are left out
# (tests/tsan-skip.txt).
stage "configure (thread sanitizer)" configure build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1" \
    -DORVALENT_TSAN=ON -DORVALENT_BUILD_BENCH=OFF
stage "build (thread sanitizer)" cmake --build build-tsan -j "$jobs" --target OrvalentThreadSanitizerTests
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp"
stage "test (thread sanitizer)" xvfb-run -a ctest --test-dir build-tsan --output-on-failure -j "$jobs" \
    -L '^(platform|core|dsp|standalone|services|presets|ui-threads)$'
