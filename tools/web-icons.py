#!/usr/bin/env python3
"""Draws the web app's home screen icons: a runner in full stride on the game's orange.

  tools/web-icons.py OUT_DIR      writes icon-192.png, icon-512.png and icon-maskable-512.png

The plain icons are a rounded square with clear corners; the maskable one fills its whole square
and keeps the runner inside the middle circle that every launcher's mask leaves visible. Only the
standard library is used: the shapes are distance fields, shaded one pixel wide at their edges so
they stay smooth at any size, and the PNG is written with zlib and struct.
"""
import math
import os
import struct
import sys
import zlib

# The loading screen's orange, a lighter top for a little depth, and the runner's white.
ORANGE_TOP = (255, 184, 92)
ORANGE_BOTTOM = (242, 134, 44)
RUNNER = (255, 255, 255)
SHADOW = (120, 52, 10)

# The runner in a unit square (y down): a head and thick limbs, each limb a chain of points.
HEAD = ((0.60, 0.20), 0.085)
LIMB_WIDTH = 0.068
LIMBS = [
    [(0.56, 0.33), (0.44, 0.56)],  # the body, leaning into the run
    [(0.53, 0.38), (0.66, 0.48), (0.77, 0.38)],  # the front arm, bent forward
    [(0.53, 0.38), (0.40, 0.45), (0.31, 0.37)],  # the back arm, swung behind
    [(0.44, 0.56), (0.60, 0.64), (0.57, 0.82)],  # the front leg, knee up
    [(0.44, 0.56), (0.36, 0.70), (0.20, 0.76)],  # the back leg, pushing off
]
# Speed lines trailing the runner.
STREAKS = [((0.10, 0.30), (0.22, 0.30)), ((0.06, 0.45), (0.24, 0.45)), ((0.12, 0.60), (0.28, 0.60))]
STREAK_WIDTH = 0.024


def segment_distance(px, py, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
    t = min(1.0, max(0.0, t))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def runner_distance(px, py):
    """Signed distance (unit square) from the point to the runner's outline, negative inside."""
    (hx, hy), hr = HEAD
    d = math.hypot(px - hx, py - hy) - hr
    for limb in LIMBS:
        for a, b in zip(limb, limb[1:]):
            d = min(d, segment_distance(px, py, a, b) - LIMB_WIDTH / 2)
    return d


def streak_distance(px, py):
    return min(segment_distance(px, py, a, b) for a, b in STREAKS) - STREAK_WIDTH / 2


def rounded_square_distance(px, py, radius):
    """Signed distance to a unit square with rounded corners."""
    qx = abs(px - 0.5) - (0.5 - radius)
    qy = abs(py - 0.5) - (0.5 - radius)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def coverage(distance, pixel):
    """How much of a pixel a shape covers, from the signed distance at its centre."""
    return min(1.0, max(0.0, 0.5 - distance / pixel))


def blend(under, over, alpha):
    return tuple(u + (o - u) * alpha for u, o in zip(under, over))


def draw(size, maskable):
    """Returns the icon's rows of RGBA bytes."""
    pixel = 1.0 / size
    # The runner fits the maskable icon's safe circle (80% of the side), and a little more room
    # on the plain icon.
    scale = 0.62 if maskable else 0.80
    offset = (1.0 - scale) / 2
    rows = []
    for y in range(size):
        v = (y + 0.5) * pixel
        background = blend(ORANGE_TOP, ORANGE_BOTTOM, v)
        row = bytearray()
        for x in range(size):
            u = (x + 0.5) * pixel
            alpha = 1.0 if maskable else coverage(rounded_square_distance(u, v, 0.22), pixel)
            colour = background
            if alpha > 0:
                # Figure space: the runner's own unit square.
                fx = (u - offset) / scale
                fy = (v - offset) / scale
                fpixel = pixel / scale
                shadow = coverage(runner_distance(fx - 0.012, fy - 0.018), fpixel * 3)
                colour = blend(colour, SHADOW, 0.35 * shadow)
                colour = blend(colour, RUNNER, 0.75 * coverage(streak_distance(fx, fy), fpixel))
                colour = blend(colour, RUNNER, coverage(runner_distance(fx, fy), fpixel))
            row += bytes(round(c) for c in colour) + bytes([round(255 * alpha)])
        rows.append(bytes(row))
    return rows


def write_png(path, size, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\x00" + row for row in rows)
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(png)


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    for name, size, maskable in [("icon-192.png", 192, False), ("icon-512.png", 512, False),
                                 ("icon-maskable-512.png", 512, True)]:
        write_png(os.path.join(out, name), size, draw(size, maskable))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
