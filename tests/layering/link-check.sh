#!/usr/bin/env bash
# A program of the dsp layer that calls into the interface does not link; its twin that calls its own layer does.
set -u
build="$1"
fail=0
if ! out=$(cmake --build "$build" --target LayeringLinkControl 2>&1); then
    echo "the control program of the dsp layer does not link:"; echo "$out"; fail=1
fi
if out=$(cmake --build "$build" --target LayeringLinkProbe 2>&1); then
    echo "a dsp-layer program calling the interface linked"; fail=1
elif ! grep -q "undefined.*installInterfaceHooks" <<<"$out"; then
    echo "the wrong-way program failed for another reason:"; echo "$out"; fail=1
fi
[ "$fail" -eq 0 ] && echo "link check: the wrong-way call does not link, the control does"
exit "$fail"
