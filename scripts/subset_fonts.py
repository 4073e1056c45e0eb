#!/usr/bin/python3
"""Cuts the two bundled faces out of Debian's Noto Sans CJK collections (fonts-noto-cjk).

Face 0 of NotoSansCJK-Regular.ttc and NotoSansCJK-Bold.ttc is "Noto Sans CJK JP". Kept: Latin,
Latin-1, Latin Extended-A, General Punctuation, Cyrillic, CJK symbols and punctuation, kana, the
half- and full-width forms, the JIS X 0208 level-1 kanji, and every other character that the
generated text resources use. Writes resources/fonts/NotoSansCJKjp-{Regular,Bold}-Subset.otf.

Needs python3-fonttools; run it by hand after the texts gain characters the faces lack (the font
test says which). CI does not run it: the subsets are committed.
"""

import json
import sys
from pathlib import Path

from fontTools import subset
from fontTools.ttLib import TTCollection

ROOT = Path(__file__).resolve().parent.parent
SOURCE = Path("/usr/share/fonts/opentype/noto")
OUT = ROOT / "resources" / "fonts"

RANGES = [(0x0020, 0x007E), (0x00A0, 0x00FF), (0x0100, 0x017F), (0x2000, 0x206F), (0x0400, 0x04FF),
          (0x3000, 0x303F), (0x3040, 0x309F), (0x30A0, 0x30FF), (0xFF00, 0xFFEF)]


def jis_level1_kanji():
    """Rows 16 to 47 of JIS X 0208, through their EUC-JP encoding."""
    chars = set()
    for row in range(16, 48):
        for cell in range(1, 95):
            try:
                chars.add(bytes([0xA0 + row, 0xA0 + cell]).decode("euc_jp"))
            except UnicodeDecodeError:
                pass
    return chars


def resource_characters():
    chars = set()
    for folder in ("locales", "tooltips", "walkthroughs"):
        for path in sorted((ROOT / "resources" / folder).glob("*.json")):
            for value in strings_of(json.loads(path.read_text(encoding="utf-8"))):
                chars.update(value)
    return {c for c in chars if ord(c) >= 0x20}


def strings_of(node):
    if isinstance(node, str):
        yield node
    elif isinstance(node, dict):
        for key, value in node.items():
            yield key
            yield from strings_of(value)
    elif isinstance(node, list):
        for value in node:
            yield from strings_of(value)


def main():
    codepoints = set()
    for first, last in RANGES:
        codepoints.update(range(first, last + 1))
    codepoints.update(ord(c) for c in jis_level1_kanji())
    codepoints.update(ord(c) for c in resource_characters())

    OUT.mkdir(parents=True, exist_ok=True)
    for style in ("Regular", "Bold"):
        collection = TTCollection(str(SOURCE / f"NotoSansCJK-{style}.ttc"))
        font = collection.fonts[0]
        family = font["name"].getDebugName(1)
        if family != "Noto Sans CJK JP":
            sys.exit(f"face 0 of NotoSansCJK-{style}.ttc is {family}, not Noto Sans CJK JP")

        options = subset.Options()
        options.layout_features = []
        options.hinting = False
        options.notdef_outline = True
        options.name_IDs = ["*"]
        options.name_languages = ["*"]
        subsetter = subset.Subsetter(options)
        subsetter.populate(unicodes=sorted(codepoints))
        subsetter.subset(font)

        path = OUT / f"NotoSansCJKjp-{style}-Subset.otf"
        font.recalcTimestamp = False  # the same characters give the same bytes
        font.save(str(path))
        print(f"wrote {path.relative_to(ROOT)}: {path.stat().st_size} bytes, "
              f"{len(font.getBestCmap())} characters")


if __name__ == "__main__":
    main()
