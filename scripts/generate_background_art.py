#!/usr/bin/env python3
"""Draws the artwork of the picture backgrounds.

Outputs (committed; the build embeds them):
  resources/backgrounds/crossfeed_base.png    1520 x 1354 RGB: dark violet ribbons, one hue family
  resources/backgrounds/crossfeed_glow.png    1520 x 1354 RGBA: translucent highlights on the ribbons
  resources/backgrounds/crossfeed_shade.png   1520 x 1354 RGBA: colourless shading, no pixel fully
                                              opaque or fully transparent
  resources/backgrounds/hero_wave_1.png       3510 x 477 RGBA: layered waves
  resources/backgrounds/hero_wave_2.png       2688 x 721 RGBA: ripples
  resources/backgrounds/hero_wave_3.png       2688 x 752 RGBA: terrain ridges
  resources/backgrounds/hero_wave_4.png       3038 x 1248 RGBA: pulse trace
  resources/backgrounds/logo_mark.svg         the mark (the largest path) with two small details

The wave arts hold two hue families, dark violet and light magenta, so that the recolouring finds a
dark and a light cluster. Everything is computed from fixed formulas: the same interpreter gives the
same bytes. With --check nothing is written and the exit status is 1 when a file differs.
Plain python3, no packages beyond the standard library.
"""

import argparse
import array
import colorsys
import math
import struct
import sys
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
OUT = ROOT / "resources" / "backgrounds"


# ---------------------------------------------------------------------------------------------
# PNG writing: 8 bits per channel, not interlaced; every row with the same filter ("sub" or "up",
# whichever compresses the picture better, or the one given).

def filtered(pixels, height, stride, channels, kind):
    raw = bytearray()
    previous = bytes(stride)
    for y in range(height):
        row = pixels[y * stride:(y + 1) * stride]
        raw.append(kind)
        reference = (bytes(channels) + row[:-channels]) if kind == 1 else (previous if kind == 2 else bytes(stride))
        raw += bytes((a - b) & 255 for a, b in zip(row, reference))
        previous = row
    return zlib.compress(bytes(raw), 9)


def png_bytes(width, height, channels, pixels, kinds=(1, 2)):
    """pixels: bytes of height rows, each width * channels bytes; kinds: the filters to choose from."""
    stride = width * channels
    data = min((filtered(pixels, height, stride, channels, kind) for kind in kinds), key=len)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    colour_type = 2 if channels == 3 else 6
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", data)
            + chunk(b"IEND", b""))


def clamp01(v):
    return 0.0 if v < 0.0 else (1.0 if v > 1.0 else v)


def to_byte(v):
    return int(clamp01(v) * 255.0 + 0.5)


# ---------------------------------------------------------------------------------------------
# The crossfeed picture: three layers of one size.

CW, CH = 1520, 1354


def ribbon_field(x, y):
    """0..1: three soft diagonal ribbons crossing the picture (the two channels meeting)."""
    u = x / CW
    v = y / CH
    total = 0.0
    for centre, amplitude, freq, phase, width in ((0.30, 0.10, 1.3, 0.4, 0.060),
                                                   (0.55, 0.14, 0.9, 2.1, 0.085),
                                                   (0.78, 0.08, 1.7, 4.0, 0.050)):
        curve = centre + amplitude * math.sin(2.0 * math.pi * freq * u + phase) + 0.25 * (u - 0.5)
        d = (v - curve) / width
        total += math.exp(-d * d)
    return min(total, 1.0)


def crossfeed_layers():
    base = bytearray(CW * CH * 3)
    glow = bytearray(CW * CH * 4)
    shade = bytearray(CW * CH * 4)
    for y in range(CH):
        v = y / CH
        for x in range(CW):
            u = x / CW
            r = ribbon_field(x, y)
            # Base: fully saturated violet, dark between the ribbons, bright on them.
            hue = 0.745 + 0.03 * r
            value = 0.10 + 0.07 * (1.0 - v) + 0.62 * r
            rr, gg, bb = colorsys.hsv_to_rgb(hue, 1.0, value)
            i = (y * CW + x) * 3
            base[i] = to_byte(rr)
            base[i + 1] = to_byte(gg)
            base[i + 2] = to_byte(bb)
            # Glow: highlights on the ribbon cores only, about 60 % left transparent.
            a = (r - 0.42) / 0.58
            j = (y * CW + x) * 4
            if a > 0.0:
                # Dim at the edges, bright in the core: a dark and a light tone of one hue family.
                gr, gg2, gb = colorsys.hsv_to_rgb(0.80 - 0.02 * a, 0.85, 0.2 + 0.8 * a)
                glow[j] = to_byte(gr)
                glow[j + 1] = to_byte(gg2)
                glow[j + 2] = to_byte(gb)
                glow[j + 3] = to_byte(0.75 * a * a)
            # Shade: grey vignette, every alpha strictly between 0 and 255.
            dx = (u - 0.5) * 1.6
            dy = (v - 0.45) * 1.8
            vignette = clamp01(dx * dx + dy * dy)
            grey = to_byte(0.02 + 0.10 * (1.0 - vignette))
            shade[j] = shade[j + 1] = shade[j + 2] = grey
            shade[j + 3] = 6 + int(140.0 * vignette + 0.5)
    return base, glow, shade


# ---------------------------------------------------------------------------------------------
# The wave arts: strokes of a function y(x), drawn column by column into a premultiplied buffer.

DARK = colorsys.hsv_to_rgb(0.705, 0.86, 0.62)
LIGHT = colorsys.hsv_to_rgb(0.835, 0.80, 1.0)


class Canvas:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.rgba = array.array("f", bytes(4 * 4 * width * height))

    def blend(self, x, y, colour, alpha):
        if alpha <= 0.002:
            return
        i = (y * self.width + x) * 4
        p = self.rgba
        k = 1.0 - alpha
        p[i] = colour[0] * alpha + p[i] * k
        p[i + 1] = colour[1] * alpha + p[i + 1] * k
        p[i + 2] = colour[2] * alpha + p[i + 2] * k
        p[i + 3] = alpha + p[i + 3] * k

    def stroke(self, function, colour, width, opacity, x_from=0, x_to=None):
        """A soft line along y = function(x) (None: no line in that column)."""
        x_to = self.width if x_to is None else x_to
        reach = 3.0 * width
        for x in range(max(0, x_from), min(self.width, x_to)):
            y0 = function(x - 0.5)
            y1 = function(x + 0.5)
            if y0 is None or y1 is None:
                continue
            low, high = min(y0, y1), max(y0, y1)
            slope = y1 - y0
            scale = 1.0 / math.sqrt(1.0 + slope * slope)
            first = max(0, int(low - reach))
            last = min(self.height - 1, int(high + reach) + 1)
            for y in range(first, last + 1):
                c = y + 0.5
                d = (low - c) if c < low else ((c - high) * scale if c > high else 0.0)
                if c < low:
                    d *= scale
                d /= width
                self.blend(x, y, colour, opacity * math.exp(-d * d))

    def fill_below(self, function, colour, depth, opacity):
        """A fading fill under a line, depth pixels deep."""
        for x in range(self.width):
            top = function(x)
            if top is None:
                continue
            first = max(0, int(top) + 1)
            last = min(self.height - 1, int(top + depth))
            for y in range(first, last + 1):
                t = (y - top) / depth
                self.blend(x, y, colour, opacity * (1.0 - t) * (1.0 - t))

    def to_bytes(self):
        out = bytearray(self.width * self.height * 4)
        p = self.rgba
        for i in range(0, len(out), 4):
            a = p[i + 3]
            if a <= 0.0:
                continue
            out[i] = to_byte(p[i] / a)
            out[i + 1] = to_byte(p[i + 1] / a)
            out[i + 2] = to_byte(p[i + 2] / a)
            out[i + 3] = to_byte(a)
        return out


def taper(x, width, margin):
    """1 in the middle, easing to 0 over margin pixels at both ends."""
    t = min(x, width - x) / margin
    return clamp01(t) ** 2 * (3.0 - 2.0 * clamp01(t))


def wave_art_1():
    """Layered waves filling a wide band (preset 1, drawn across the whole canvas width)."""
    w, h = 3510, 477
    c = Canvas(w, h)
    for k in range(7):
        amplitude = 60.0 + 22.0 * k
        freq = 2.0 + 0.35 * k
        phase = 0.9 * k
        centre = 250.0 + 6.0 * k

        def f(x, amplitude=amplitude, freq=freq, phase=phase, centre=centre):
            u = x / w
            envelope = 0.55 + 0.45 * math.sin(math.pi * u)
            return centre + amplitude * envelope * math.sin(2.0 * math.pi * freq * u + phase)

        if k == 3:
            c.fill_below(f, DARK, 190.0, 0.35)
        c.stroke(f, LIGHT if k % 2 == 0 else DARK, 2.2 + 0.5 * (k % 3), 0.9)
        c.stroke(f, LIGHT if k % 2 == 0 else DARK, 14.0, 0.18)
    return c


def wave_art_2():
    """Ripples: half-ellipses spreading from the bottom centre."""
    w, h = 2688, 721
    c = Canvas(w, h)
    cx = w * 0.5
    for k in range(9):
        rx = 180.0 + 150.0 * k
        ry = 70.0 + 72.0 * k

        def f(x, rx=rx, ry=ry):
            t = (x - cx) / rx
            if abs(t) >= 1.0:
                return None
            wobble = 6.0 * math.sin(9.0 * t + k)
            return h - 8.0 - ry * math.sqrt(1.0 - t * t) + wobble

        fade = 1.0 - k / 11.0
        c.stroke(f, LIGHT if k % 3 == 0 else DARK, 2.5, 0.95 * fade, int(cx - rx) + 1, int(cx + rx))
        c.stroke(f, LIGHT if k % 3 == 0 else DARK, 16.0, 0.16 * fade, int(cx - rx) + 1, int(cx + rx))
    return c


def wave_art_3():
    """Terrain: ridgelines that get flatter and fainter toward the horizon."""
    w, h = 2688, 752
    c = Canvas(w, h)
    rows = 10
    for k in range(rows):
        depth = k / (rows - 1)
        base = 120.0 + 610.0 * depth
        height = 40.0 + 200.0 * depth

        def f(x, base=base, height=height, k=k):
            u = x / w
            ridge = (abs(math.sin(2.0 * math.pi * (1.6 * u + 0.13 * k)))
                     * 0.6 + 0.4 * abs(math.sin(2.0 * math.pi * (4.1 * u + 0.37 * k))))
            return base - height * ridge * taper(x, w, 500.0)

        c.fill_below(f, DARK, 60.0 + 60.0 * depth, 0.25 + 0.4 * depth)
        c.stroke(f, LIGHT if k % 2 == 1 else DARK, 1.6 + 1.6 * depth, 0.5 + 0.5 * depth)
    return c


def wave_art_4():
    """Pulse trace: a heartbeat line with echoes, and a glow under it."""
    w, h = 3038, 1248
    c = Canvas(w, h)
    period = 760.0

    def pulse(x, height):
        t = (x % period) / period
        spike = 0.0
        for centre, size, span in ((0.42, -0.25, 0.030), (0.50, 1.0, 0.012), (0.54, -0.55, 0.014),
                                   (0.70, 0.22, 0.045)):
            d = (t - centre) / span
            spike += size * math.exp(-d * d)
        return height * spike

    for k in range(4):
        base = 900.0 - 130.0 * k
        height = 560.0 - 110.0 * k

        def f(x, base=base, height=height, k=k):
            return base - pulse(x + 90.0 * k, height) * taper(x, w, 300.0)

        if k == 0:
            c.fill_below(f, DARK, 340.0, 0.45)
        colour = LIGHT if k == 0 else DARK
        c.stroke(f, colour, 3.0 - 0.5 * k, 1.0 - 0.2 * k)
        c.stroke(f, colour, 22.0, 0.22 - 0.04 * k)
    return c


# ---------------------------------------------------------------------------------------------
# The mark: a ring broken by an S-shaped band (the two channels crossing), in a 56 x 56 box.

def logo_svg():
    ring = ("M 28 2 A 26 26 0 1 1 27.99 2 Z "
            "M 28 9 A 19 19 0 1 0 28.01 9 Z")
    band = ("M 8 34 C 16 12, 28 46, 36 24 C 40 14, 46 14, 50 20 "
            "L 47 24 C 44 20, 42 20, 40 26 C 31 52, 15 22, 11 38 Z")
    dot = "M 50 4 A 3 3 0 1 1 49.99 4 Z"
    bar = "M 6 60 L 50 60 L 50 63 L 6 63 Z"
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="56" height="64" viewBox="0 0 56 64">\n'
            '  <g id="mark" fill="#c315ff">\n'
            f'    <path id="ring" fill-rule="evenodd" d="{ring}"/>\n'
            f'    <path id="band" d="{band}"/>\n'
            '  </g>\n'
            '  <g id="details" fill="#511ce3">\n'
            f'    <path id="dot" d="{dot}"/>\n'
            f'    <path id="bar" d="{bar}"/>\n'
            '  </g>\n'
            '</svg>\n').encode("utf-8")


# ---------------------------------------------------------------------------------------------

def outputs():
    # The crossfeed layers are read as the first window opens: no filter, the quickest to inflate.
    base, glow, shade = crossfeed_layers()
    yield "crossfeed_base.png", png_bytes(CW, CH, 3, base, (0,))
    yield "crossfeed_glow.png", png_bytes(CW, CH, 4, glow, (0,))
    yield "crossfeed_shade.png", png_bytes(CW, CH, 4, shade, (0,))
    for number, make in enumerate((wave_art_1, wave_art_2, wave_art_3, wave_art_4), 1):
        canvas = make()
        yield f"hero_wave_{number}.png", png_bytes(canvas.width, canvas.height, 4, canvas.to_bytes())
    yield "logo_mark.svg", logo_svg()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true", help="compare with the committed files, write nothing")
    args = parser.parse_args()

    differing = []
    if not args.check:
        OUT.mkdir(parents=True, exist_ok=True)
    for name, data in outputs():
        path = OUT / name
        if args.check:
            if not path.exists() or path.read_bytes() != data:
                differing.append(name)
        else:
            path.write_bytes(data)
            print(f"{path.relative_to(ROOT)}: {len(data)} bytes")
    if differing:
        print("differs from the generator: " + ", ".join(differing), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
