#!/usr/bin/env python3
"""Draws the downloader's application icon and writes it as a .ico file.

The picture: a blue rounded square with a white arrow pointing down into a
white tray. Every size is drawn from the same shapes (not scaled from one
bitmap), supersampled for smooth edges. Sizes up to 64 pixels are
stored as 32-bit DIBs with an AND mask; 256 pixels as PNG, as Windows expects.

usage: make_icon.py OUTPUT.ico
"""
import struct
import sys
import zlib

SIZES = (16, 20, 24, 32, 40, 48, 64, 256)

def samples(size):
    """Subsamples per axis: fewer for the large image, whose edges need less help."""
    return 4 if size <= 64 else 2


def inside_rounded_square(x, y):
    """Whether (x, y) in unit coordinates lies in the rounded background square."""
    margin, radius = 0.04, 0.18
    lo, hi = margin + radius, 1.0 - margin - radius
    dx = max(lo - x, 0.0, x - hi)
    dy = max(lo - y, 0.0, y - hi)
    return dx * dx + dy * dy <= radius * radius


def inside_arrow(x, y):
    """Whether (x, y) lies in the arrow: a shaft and a head pointing down."""
    if 0.43 <= x <= 0.57 and 0.18 <= y <= 0.52:
        return True
    # Head: a triangle from (0.26, 0.46) and (0.74, 0.46) down to (0.5, 0.70).
    if 0.46 <= y <= 0.70:
        half_width = 0.24 * (0.70 - y) / 0.24
        return abs(x - 0.5) <= half_width
    return False


def inside_tray(x, y):
    """Whether (x, y) lies in the tray: a bottom bar with two short walls."""
    if 0.22 <= x <= 0.78 and 0.74 <= y <= 0.82:
        return True
    return (0.22 <= x <= 0.30 or 0.70 <= x <= 0.78) and 0.62 <= y <= 0.82


def background(y):
    """The background's colour at height y: a vertical blue gradient."""
    top, bottom = (0x3B, 0x8E, 0xF0), (0x0B, 0x4F, 0xB3)
    return tuple(round(t + (b - t) * y) for t, b in zip(top, bottom))


def render(size):
    """The icon at size x size pixels as rows (top first) of (r, g, b, a)."""
    n = samples(size)
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            r = g = b = coverage = 0.0
            for sy in range(n):
                for sx in range(n):
                    x = (px + (sx + 0.5) / n) / size
                    y = (py + (sy + 0.5) / n) / size
                    if not inside_rounded_square(x, y):
                        continue
                    colour = (255, 255, 255) if inside_arrow(x, y) or inside_tray(x, y) else background(y)
                    r, g, b = r + colour[0], g + colour[1], b + colour[2]
                    coverage += 1
            if coverage:
                row.append((round(r / coverage), round(g / coverage), round(b / coverage),
                            round(255 * coverage / n ** 2)))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def dib_entry(size, rows):
    """A 32-bit DIB icon image: header (double height), colour rows bottom-up, AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    stride = (size + 31) // 32 * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + colour + bytes(mask)


def png_entry(size, rows):
    """A PNG image (8-bit RGBA, not interlaced)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + bytes(v for pixel in row for v in pixel) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    images = []
    for size in SIZES:
        rows = render(size)
        images.append((size, png_entry(size, rows) if size >= 256 else dib_entry(size, rows)))
    offset = 6 + 16 * len(images)
    out = struct.pack("<HHH", 0, 1, len(images))
    for size, data in images:
        dimension = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", dimension, dimension, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(data for _, data in images)
    with open(sys.argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
