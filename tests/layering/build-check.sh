#!/usr/bin/env bash
# Builds a control target, which must build, and a probe, which must fail with the expected message: the probe
# shows that what the check relies on is in the way.
# Usage: build-check.sh <build dir> <control target> <probe target> <expected probe message (grep -E)> <what holds>
set -u
build="$1" control="$2" probe="$3" expected="$4" holds="$5"
fail=0
if ! out=$(cmake --build "$build" --target "$control" 2>&1); then
    echo "the control ($control) does not build:"; echo "$out"; fail=1
fi
if out=$(cmake --build "$build" --target "$probe" 2>&1); then
    echo "the probe ($probe) built, but must not"; fail=1
elif ! grep -qE "$expected" <<<"$out"; then
    echo "the probe ($probe) failed for another reason:"; echo "$out"; fail=1
fi
[ "$fail" -eq 0 ] && echo "$holds"
exit "$fail"
