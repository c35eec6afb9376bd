#!/usr/bin/env python3
"""Draws the game's icon, a city bus seen from the front at a kerb, as dist/icons/kerbside.svg and as
PNG files of the usual sizes (dist/icons/<N>x<N>/kerbside.png), from one list of shapes so the two
always agree. Re-run after changing a shape and commit what it writes:

    python3 tools/make_icons.py

Python 3 standard library only.
"""

import os
import struct
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
OUT = os.path.join(ROOT, "dist", "icons")
# The game sets its window's icon from this copy, which it finds wherever its data is.
WINDOW_ICON = os.path.join(ROOT, "assets", "icons", "kerbside.png")
WINDOW_ICON_SIZE = 64
SIZES = (16, 24, 32, 48, 64, 128, 192, 256, 512)

# Shapes on a 256 x 256 canvas, drawn in order: ("rect", x, y, w, h, corner radius, colour) or
# ("circle", cx, cy, r, colour). Colours are RGB hex.
SHAPES = [
    ("rect", 8, 8, 240, 240, 48, "2b6cb0"),     # a blue tile: the sky over the street
    ("rect", 8, 196, 240, 52, 0, "4a5568"),     # the road
    ("rect", 8, 188, 240, 10, 0, "cbd5e0"),     # the kerb
    ("rect", 52, 52, 152, 150, 22, "f6c342"),   # the bus's front, in the game's yellow
    ("rect", 64, 66, 128, 64, 10, "bfe3f5"),    # the windscreen
    ("rect", 64, 140, 128, 14, 4, "2d3748"),    # the destination band under it
    ("circle", 80, 174, 11, "fff5d6"),          # headlamps
    ("circle", 176, 174, 11, "fff5d6"),
    ("rect", 104, 166, 48, 16, 4, "2d3748"),    # the grille
    ("rect", 62, 200, 28, 22, 6, "1a202c"),     # wheels under the front
    ("rect", 166, 200, 28, 22, 6, "1a202c"),
]
TILE = SHAPES[0]  # its rounded corners clip everything else


def rgb(h):
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


def in_rect(px, py, x, y, w, h, r):
    if px < x or py < y or px > x + w or py > y + h:
        return False
    cx = min(max(px, x + r), x + w - r)
    cy = min(max(py, y + r), y + h - r)
    return (px - cx) ** 2 + (py - cy) ** 2 <= r * r


def colour_at(px, py):
    _, x, y, w, h, r, _ = TILE
    if not in_rect(px, py, x, y, w, h, r):
        return None
    c = None
    for s in SHAPES:
        if s[0] == "rect" and in_rect(px, py, *s[1:6]):
            c = s[6]
        elif s[0] == "circle" and (px - s[1]) ** 2 + (py - s[2]) ** 2 <= s[3] ** 2:
            c = s[4]
    return c


def png(size):
    samples = 4 if size < 128 else 2  # per side, for smooth edges
    rows = []
    for j in range(size):
        row = bytearray([0])
        for i in range(size):
            acc = [0, 0, 0, 0]
            for sj in range(samples):
                for si in range(samples):
                    px = (i + (si + 0.5) / samples) * 256 / size
                    py = (j + (sj + 0.5) / samples) * 256 / size
                    c = colour_at(px, py)
                    if c is not None:
                        r, g, b = rgb(c)
                        acc[0] += r
                        acc[1] += g
                        acc[2] += b
                        acc[3] += 1
            n = samples * samples
            if acc[3]:
                row += bytes([acc[0] // acc[3], acc[1] // acc[3], acc[2] // acc[3], 255 * acc[3] // n])
            else:
                row += bytes(4)
        rows.append(bytes(row))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) +
            chunk(b"IEND", b""))


def svg():
    _, x, y, w, h, r, _ = TILE
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">',
           '  <title>Kerbside</title>',
           '  <clipPath id="tile"><rect x="%g" y="%g" width="%g" height="%g" rx="%g"/></clipPath>' % (x, y, w, h, r),
           '  <g clip-path="url(#tile)">']
    for s in SHAPES:
        if s[0] == "rect":
            out.append('    <rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="#%s"/>' % s[1:])
        elif s[0] == "circle":
            out.append('    <circle cx="%g" cy="%g" r="%g" fill="#%s"/>' % s[1:])
    out += ["  </g>", "</svg>", ""]
    return "\n".join(out)


def main():
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "kerbside.svg"), "w") as f:
        f.write(svg())
    for size in SIZES:
        d = os.path.join(OUT, "%dx%d" % (size, size))
        os.makedirs(d, exist_ok=True)
        with open(os.path.join(d, "kerbside.png"), "wb") as f:
            f.write(png(size))
    os.makedirs(os.path.dirname(WINDOW_ICON), exist_ok=True)
    with open(WINDOW_ICON, "wb") as f:
        f.write(png(WINDOW_ICON_SIZE))


if __name__ == "__main__":
    main()
