#!/usr/bin/env python3
"""Draws the top bar's product logo.

Output (committed; the build embeds it):
  resources/images/topbar_logo.png   1189 x 249 RGBA: white ring mark and the block wordmark
                                     "ORVALENT" on transparency; the top bar tints it

Everything comes from fixed formulas (4 x 4 supersampling for the edges): the same interpreter gives
the same bytes. With --check nothing is written and the exit status is 1 when the file differs.
Plain python3, standard library only.
"""

import argparse
import struct
import sys
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
OUT = ROOT / "resources" / "images" / "topbar_logo.png"
WIDTH, HEIGHT = 1189, 249
SUB = 4

# 5 x 7 block letters.
GLYPHS = {
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "V": ["10001", "10001", "10001", "10001", "01010", "01010", "00100"],
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
}
WORD = "ORVALENT"
CELL = 19
WORD_X, WORD_Y = 292, (HEIGHT - 7 * CELL) // 2
RING_CX, RING_CY, RING_OUTER, RING_INNER = 124.5, 124.5, 122.0, 92.0


def inside(x, y):
    d2 = (x - RING_CX) ** 2 + (y - RING_CY) ** 2
    if RING_INNER ** 2 <= d2 <= RING_OUTER ** 2:
        return True
    # A wave band across the ring's middle.
    if 40.0 <= x <= 209.0:
        import math
        centre = RING_CY + 22.0 * math.sin((x - 40.0) / 169.0 * 2.0 * math.pi)
        if abs(y - centre) <= 11.0:
            return True
    if y < WORD_Y or y >= WORD_Y + 7 * CELL or x < WORD_X:
        return False
    column = int((x - WORD_X) // CELL)
    letter, col = divmod(column, 6)
    if letter >= len(WORD) or col == 5:
        return False
    row = int((y - WORD_Y) // CELL)
    return GLYPHS[WORD[letter]][row][col] == "1"


def render():
    rows = bytearray()
    for y in range(HEIGHT):
        rows.append(0)
        for x in range(WIDTH):
            hits = 0
            for sy in range(SUB):
                for sx in range(SUB):
                    if inside(x + (sx + 0.5) / SUB, y + (sy + 0.5) / SUB):
                        hits += 1
            alpha = (hits * 255 + (SUB * SUB) // 2) // (SUB * SUB)
            rows += bytes((255, 255, 255, alpha))
    return bytes(rows)


def png(raw):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="only compare with the committed file")
    args = parser.parse_args()
    data = png(render())
    if args.check:
        same = OUT.exists() and OUT.read_bytes() == data
        print("topbar_logo.png", "matches" if same else "differs")
        return 0 if same else 1
    OUT.parent.mkdir(parents=True, exist_ok=True)
    OUT.write_bytes(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
