#!/usr/bin/env python3
"""Fails on any product #include that points against the layer order.

Layers, lowest first; a file may include its own layer and those below:
  0 platform
  1 dsp
  2 core, presets, services
  3 ui, and the interface code of presets, services and standalone (their ui/ subfolders)
  4 standalone
  5 plugin
Seams that must cross upwards are listed in scripts/layering-allow.txt, one per line with its reason.

Usage: check-layers.py [ROOT]   (ROOT defaults to the repository)
"""

import os
import re
import sys

LAYER_NAMES = ["platform", "dsp", "core/presets/services", "ui", "standalone", "plugin"]
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_of(path):
    """The layer of a root-relative path, or None when it is not product code."""
    parts = path.replace("\\", "/").split("/")
    top = parts[0]
    if top in ("presets", "services", "standalone") and len(parts) > 2 and parts[1] == "ui":
        return 3
    return {"platform": 0, "dsp": 1, "core": 2, "presets": 2, "services": 2,
            "ui": 3, "standalone": 4, "plugin": 5}.get(top)


def read_allow_list(path):
    allowed = set()
    if not os.path.isfile(path):
        return allowed
    with open(path, encoding="utf-8") as handle:
        for number, line in enumerate(handle, 1):
            text = line.split("#", 1)[0].strip()
            if not text:
                continue
            pair = [p.strip() for p in text.split("->")]
            if len(pair) != 2 or "#" not in line:
                sys.exit(f"{path}:{number}: expected 'file -> included  # reason'")
            allowed.add((pair[0], pair[1]))
    return allowed


def resolve(root, including, target):
    """Root-relative path of an include: root-relative as written, else relative to the including file."""
    if layer_of(target) is not None and os.path.exists(os.path.join(root, target)):
        return target
    beside = os.path.normpath(os.path.join(os.path.dirname(including), target))
    if os.path.exists(os.path.join(root, beside)):
        return beside
    return target if layer_of(target) is not None else None


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    allowed = read_allow_list(os.path.join(root, "scripts", "layering-allow.txt"))
    failures = 0
    for top in ("platform", "dsp", "core", "presets", "services", "ui", "standalone", "plugin"):
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                source = os.path.relpath(os.path.join(folder, name), root).replace("\\", "/")
                own = layer_of(source)
                with open(os.path.join(root, source), encoding="utf-8", errors="replace") as handle:
                    for number, line in enumerate(handle, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = resolve(root, source, match.group(1))
                        if target is None:
                            continue
                        theirs = layer_of(target)
                        if theirs is None or theirs <= own or (source, target) in allowed:
                            continue
                        failures += 1
                        print(f"{source}:{number}: includes {target}: layer '{LAYER_NAMES[own]}' "
                              f"may not include the higher layer '{LAYER_NAMES[theirs]}'")
    if failures:
        print(f"{failures} include(s) against the layer order "
              "(platform < dsp < core/presets/services < ui < standalone < plugin)")
        return 1
    print("layers: every include points downwards")
    return 0


if __name__ == "__main__":
    sys.exit(main())
