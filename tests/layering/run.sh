#!/usr/bin/env bash
# The layering check fails on the fixture's wrong-way includes (between layers and inside the interface), its
# upward definitions and its stale seam line, naming each, and passes on the product.
set -u
here="$(cd "$(dirname "$0")" && pwd)"
check="$here/../../scripts/check-layers.py"
expected=(
    "core/Processor.h:2: includes ui/editor/Editor.h: layer 'core/presets/services' may not include the higher layer 'ui'"
    "dsp/Filter.h:2: includes core/Processor.h: layer 'dsp' may not include the higher layer 'core/presets/services'"
    "dsp/Filter.h:3: includes ui/editor/Editor.h: layer 'dsp' may not include the higher layer 'ui'"
    "presets/ui/PresetPanel.h:3: includes standalone/Holder.h: layer 'ui' may not include the higher layer 'standalone'"
    "services/ui/Account.h:2: includes presets/ui/PresetPanel.h: interface folder 'services/ui' may not include 'presets/ui' on its own level"
    "ui/views/Meter.h:3: includes ui/graphs/Tile.h: interface folder 'ui/views' may not include the higher folder 'ui/graphs'"
    "ui/views/Meter.h:4: includes ui/backgrounds/Glow.h: interface folder 'ui/views' may not include 'ui/backgrounds' on its own level"
    "ui/editor/Factory.cpp:3: defines makeWidget, declared in core/Factory.h: 'ui/editor' may not define what 'core/presets/services' declares"
    "plugin/Registry.cpp:3: defines Registry::add, declared in core/Factory.h: 'plugin' may not define what 'core/presets/services' declares"
    "scripts/layering-allow.txt:5: seam missingHook is not declared in core/Factory.h"
)
output=$(python3 "$check" "$here/fixture")
status=$?
fail=0
[ "$status" -eq 1 ] || { echo "fixture: expected exit 1, got $status"; fail=1; }
for line in "${expected[@]}"; do
    grep -qxF "$line" <<<"$output" || { echo "fixture: missing report: $line"; fail=1; }
done
count=$(grep -c ': includes \|: defines \|: seam ' <<<"$output")
[ "$count" -eq "${#expected[@]}" ] || { echo "fixture: expected ${#expected[@]} reports, got $count:"; echo "$output"; fail=1; }
python3 "$check" "$here/../.." >/dev/null || { echo "product: the layering check fails"; python3 "$check" "$here/../.."; fail=1; }
[ "$fail" -eq 0 ] && echo "layering check: fixture refused as expected, product passes"
exit "$fail"
