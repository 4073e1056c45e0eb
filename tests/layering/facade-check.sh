#!/usr/bin/env bash
# The interface files of the facade check compile against the processor's header alone (they are part of the
# build); the probe that reaches the pipeline must be refused by the stand-ins, which shows they are in the way.
set -u
build="$1"
fail=0
if ! out=$(cmake --build "$build" --target ProcessorFacadeCompileCheck 2>&1); then
    echo "an interface file reached a part behind the processor's header:"; echo "$out"; fail=1
fi
if out=$(cmake --build "$build" --target ProcessorFacadeProbe 2>&1); then
    echo "the probe that includes the pipeline compiled: the stand-ins are not in the way"; fail=1
elif ! grep -q "core/AudioPipeline.h reached through the processor's header" <<<"$out"; then
    echo "the probe failed for another reason:"; echo "$out"; fail=1
fi
[ "$fail" -eq 0 ] && echo "facade check: the interface files compile against the processor's header alone"
exit "$fail"
