#!/usr/bin/env python3
"""Fails where product code reaches into the framework's renderer, and where the interface touches pixels outside
ui/pixels/.

Everywhere (platform, dsp, core, presets, services, ui, standalone, plugin): no name of the software renderer's
internals, no branch on the framework's version, no member pointer applied to an object, no framework symbol
declared extern. In the interface (ui/ and the ui/ folders of presets, services, standalone) outside ui/pixels/:
no pixel access (Image::BitmapData), no SIMD intrinsics or CPU probes, no edge tables.

scripts/drawing-allow.txt lists the exceptions, one a line with its reason:
  file : name   # reason      (name is one of the rule names below)

Usage: check-drawing.py [ROOT]   (ROOT defaults to the repository)
"""

import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c")
TOP_FOLDERS = ("platform", "dsp", "core", "presets", "services", "ui", "standalone", "plugin")

def read_internal_names(path):
    """The framework's internal names product code must not use, from scripts/framework-internals.txt."""
    with open(path, encoding="utf-8") as handle:
        return [line.strip() for line in handle if line.strip() and not line.startswith("#")]


INTERNAL_NAMES = read_internal_names(
    os.path.join(os.path.dirname(os.path.abspath(__file__)), "framework-internals.txt"))

EVERYWHERE = {
    "renderer-internals": re.compile(r"\b(" + "|".join(map(re.escape, INTERNAL_NAMES)) + r")\b"),
    "framework-version": re.compile(r"\bJUCE_(MAJOR|MINOR|BUILDNUMBER)_VERSION\b|\bJUCE_VERSION\b"),
    # A pointer to a member taken and applied on the spot: the way to reach a base's protected member.
    "member-pointer": re.compile(r"(\.\*|->\*)\s*\(\s*&"),
    "framework-extern": re.compile(r"^\s*extern\b[^;{]*\bjuce_\w+\s*[(;\[]", re.MULTILINE),
}
INTERFACE_ONLY_IN_PIXELS = {
    "pixel-access": re.compile(r"\bBitmapData\b"),
    "intrinsics": re.compile(r"\b_mm(256|512)?_\w+|<\w*intrin\.h>|\b__builtin_cpu_(supports|init)\b|\b__m(128|256)i?\b"),
    "edge-table": re.compile(r"\bEdgeTable\w*\b|\b\w+EdgeTable\b"),
}


def without_comments(text):
    """The text with // and /* */ comments and string literals blanked (newlines kept)."""
    pattern = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"', re.DOTALL)

    def blank(match):
        token = match.group(0)
        if token.startswith('"'):
            return '""'
        return "\n" * token.count("\n")

    return pattern.sub(blank, text)


def in_interface(path):
    parts = path.split("/")
    return parts[0] == "ui" or (parts[0] in ("presets", "services", "standalone") and len(parts) > 2 and parts[1] == "ui")


def read_allow_list(path):
    allowed = set()
    if not os.path.isfile(path):
        return allowed
    with open(path, encoding="utf-8") as handle:
        for number, line in enumerate(handle, 1):
            text = line.split("#", 1)[0].strip()
            if not text:
                continue
            pair = [p.strip() for p in text.split(":")]
            if "#" not in line or len(pair) != 2 or not all(pair):
                sys.exit(f"{path}:{number}: expected 'file : rule  # reason'")
            if pair[1] not in EVERYWHERE and pair[1] not in INTERFACE_ONLY_IN_PIXELS:
                sys.exit(f"{path}:{number}: no rule named '{pair[1]}'")
            allowed.add((pair[0], pair[1]))
    return allowed


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    allowed = read_allow_list(os.path.join(root, "scripts", "drawing-allow.txt"))
    failures, used = 0, set()
    for top in TOP_FOLDERS:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.relpath(os.path.join(folder, name), root).replace("\\", "/")
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as handle:
                    code = without_comments(handle.read())
                rules = dict(EVERYWHERE)
                if in_interface(path) and not path.startswith("ui/pixels/"):
                    rules.update(INTERFACE_ONLY_IN_PIXELS)
                for rule, pattern in rules.items():
                    match = pattern.search(code)
                    if match is None:
                        continue
                    if (path, rule) in allowed:
                        used.add((path, rule))
                        continue
                    failures += 1
                    line = code.count("\n", 0, match.start()) + 1
                    print(f"{path}:{line}: {rule}: '{match.group(0).strip()}'")
    for path, rule in sorted(allowed - used):
        failures += 1
        print(f"scripts/drawing-allow.txt: '{path} : {rule}' is allowed but no longer needed: remove the line")
    if failures:
        print(f"{failures} place(s) draw around the framework's public API (see scripts/check-drawing.py)")
        return 1
    print("drawing: the framework's public API only; pixels only in ui/pixels")
    return 0


if __name__ == "__main__":
    sys.exit(main())
