#!/usr/bin/env python3
"""Draws the dialog button images (our own drawings, no icon set): the search button's magnifier
and the Stop button's two states. Run it again after changing a drawing; the PNGs are committed."""
import math
import struct
import zlib
from pathlib import Path

SUPER = 4  # supersampling per axis, for smooth edges


def png(path, size, pixel):
    """pixel(x, y) -> (r, g, b, a) in 0..1 for a point in icon coordinates."""
    rows = []
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SUPER):
                for sx in range(SUPER):
                    r, g, b, a = pixel(x + (sx + 0.5) / SUPER, y + (sy + 0.5) / SUPER)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SUPER * SUPER
            alpha = acc[3] / n
            if alpha > 0:
                rgb = [acc[i] / acc[3] for i in range(3)]
            else:
                rgb = [0, 0, 0]
            row += bytes(int(round(c * 255)) for c in rgb) + bytes([int(round(alpha * 255))])
        rows.append(bytes(row))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
    data += chunk(b"IEND", b"")
    Path(path).write_bytes(data)


def magnifier(x, y):
    # A blue lens ring with a light glass, and a dark handle to the lower right (24 x 24).
    cx, cy, r = 10.0, 10.0, 6.5
    d = math.hypot(x - cx, y - cy)
    if d <= r - 2.0:
        return (0.80, 0.90, 1.0, 0.85)
    if d <= r:
        return (0.10, 0.35, 0.75, 1.0)
    # handle: a thick segment from the ring towards (21, 21)
    ux, uy = (x - cx), (y - cy)
    t = (ux + uy) / 2.0
    dist = abs(ux - uy) / math.sqrt(2.0)
    if r - 0.5 <= t * math.sqrt(2.0) <= 15.5 and dist <= 1.8:
        return (0.25, 0.20, 0.15, 1.0)
    return (0, 0, 0, 0)


def stop(hot):
    red = (0.90, 0.15, 0.12) if hot else (0.75, 0.10, 0.10)

    def pixel(x, y):
        # A rounded square with a white bar across (16 x 16).
        cx, cy = 8.0, 8.0
        half, radius = 6.5, 2.5
        qx = max(abs(x - cx) - (half - radius), 0.0)
        qy = max(abs(y - cy) - (half - radius), 0.0)
        if math.hypot(qx, qy) > radius:
            return (0, 0, 0, 0)
        if abs(y - cy) <= 1.3 and abs(x - cx) <= 4.0:
            return (1.0, 1.0, 1.0, 1.0)
        return red + (1.0,)

    return pixel


here = Path(__file__).resolve().parent
png(here / "search.png", 24, magnifier)
png(here / "stop.png", 16, stop(False))
png(here / "stop_hot.png", 16, stop(True))
